// The key check in-process: `handle` and `serve` with a secret file of the test's own and
// captured outputs, the constant-time comparison, and the log line's stamp.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bytewise/ascii.h"
#include "keywarden/handler.h"
#include "keywarden/keycheck.h"
#include "keywarden/logline.h"

namespace keywarden {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// The one log line of a run that read a secret and compared it. It is the same for a match and a
// mismatch.
constexpr std::string_view kChecked = "checking the API key of a request";

// What one run left behind. The status starts at -1, which no test expects, so it cannot pass for
// a real result.
struct Outcome {
  int status = -1;
  std::string out;
  std::vector<std::string> logs;
};

// Gives each test a directory of its own and an Env whose two outputs write into an Outcome. Tests
// choose the file through path_ and can make the answer fail through outError_.
class KeyCheck : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/keywarden-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Only the name is set here. Until a test calls writeSecret the file does not exist, which
    // some tests rely on.
    path_ = (dir_ / "secret_api_key").string();
  }
  // Links are removed and not followed, so a link to a device in the directory does no harm.
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary that closes at the end of the statement, so the content is written
  // out before the next run reads it.
  void writeSecret(const std::string& content) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
  }

  // The callbacks hold references to `r` and to the fixture, so the Env must not be used after
  // either is gone. outError_ is looked up at each write, so a test may set it at any time before
  // the run.
  Env env(Outcome& r) {
    return Env{path_,
               [&r, this](std::string_view s) {
                 // A failing write records nothing, so `out` stays empty in that case.
                 if (outError_ == 0) r.out += s;
                 return outError_;
               },
               [&r](std::string_view s) { r.logs.emplace_back(s); }};
  }

  Outcome handleWith(const types::HeaderTable& header) {
    Outcome r;
    r.status = handle(header, "", env(r));
    return r;
  }

  Outcome serveWith(std::string_view input) {
    Outcome r;
    r.status = serve(input, env(r));
    return r;
  }

  fs::path dir_;
  std::string path_;
  int outError_ = 0;  // what writing the answer fails with; 0 for success
};

// An empty list still makes an entry, one without values, which is a different case from a table
// without the entry.
types::HeaderTable keyHeader(std::vector<std::string> values) {
  return {{"X-Api-Key", std::move(values)}};
}

// The secret is a std::string so that bytes after a NUL survive on the way into the file.
struct Case {
  const char* name;
  std::string secret;
  types::HeaderTable header;
  bool unlocks;
};

// White space is trimmed from the secret but not from the key: the file "s3cret\n" unlocks for
// "s3cret" and denies "s3cret\n". Only the first value of the header counts, and its name must
// match in case.
TEST_F(KeyCheck, AnswersByTheKey) {
  const Case cases[] = {
      {"match", "s3cret", keyHeader({"s3cret"}), true},
      {"mismatch", "s3cret", keyHeader({"s3creT"}), false},
      {"no header entry", "s3cret", {}, false},
      {"entry in another case", "s3cret", {{"x-api-key", {"s3cret"}}}, false},
      {"entry without values", "s3cret", keyHeader({}), false},
      {"first of two values matches", "s3cret", keyHeader({"s3cret", "other"}), true},
      {"only the second value matches", "s3cret", keyHeader({"other", "s3cret"}), false},
      {"secret ends in a line feed", "s3cret\n", keyHeader({"s3cret"}), true},
      {"secret padded with ASCII space", " \t\r\ns3cret\r\n\v\f", keyHeader({"s3cret"}), true},
      {"secret padded with Unicode space", "\u00a0\u3000s3cret\u2028\u0085\u200a",
       keyHeader({"s3cret"}), true},
      {"zero width space is no white space", "s3cret\u200b", keyHeader({"s3cret"}), false},
      {"key with a trailing space", "s3cret", keyHeader({"s3cret "}), false},
      {"key with a trailing line feed", "s3cret\n", keyHeader({"s3cret\n"}), false},
      {"key is a prefix", "s3cret", keyHeader({"s3cre"}), false},
      {"key extends the secret", "s3cret", keyHeader({"s3cretX"}), false},
      {"inner space is kept", "open sesame\n", keyHeader({"open sesame"}), true},
      {"NUL and invalid UTF-8 compared as bytes", "a\0\xff"s, keyHeader({"a\0\xff"s}), true},
      {"NUL is not the end of the key", "a"s, keyHeader({"a\0"s}), false},
  };
  for (const Case& c : cases) {
    writeSecret(c.secret);
    const Outcome r = handleWith(c.header);
    // A denied key is a successful run too; the refusal is in the output, not in the status.
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, c.unlocks ? kUnlocked : kDenied) << c.name;
    EXPECT_EQ(r.logs, std::vector<std::string>{std::string(kChecked)}) << c.name;
  }
}

// An empty key equals an empty secret byte for byte, and equalConstantTime says so, so the
// comparison alone would unlock here. The handler has to refuse a secret that is empty after
// trimming, whatever the header holds.
TEST_F(KeyCheck, EmptySecretNeverUnlocks) {
  for (const std::string secret : {"", "\n", " \t\r\n", "\u3000\u00a0"}) {
    writeSecret(secret);
    for (const types::HeaderTable& header :
         {types::HeaderTable{}, keyHeader({}), keyHeader({""}), keyHeader({" "})}) {
      const Outcome r = handleWith(header);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, kDenied);
      ASSERT_EQ(r.logs.size(), 1U);
      EXPECT_EQ(r.logs[0], "the secret file " + path_ + " holds no secret: access denied");
    }
  }
}

// The old key must stop working as soon as the file changes, without a restart, so a secret kept
// from an earlier call would fail the second check.
TEST_F(KeyCheck, SecretIsReadForEveryRequest) {
  writeSecret("first");
  EXPECT_EQ(handleWith(keyHeader({"first"})).out, kUnlocked);
  writeSecret("second");
  EXPECT_EQ(handleWith(keyHeader({"first"})).out, kDenied);
  EXPECT_EQ(handleWith(keyHeader({"second"})).out, kUnlocked);
}

// Each of these paths must end with status 1, no output and one log line, even though the request
// carries a key.
TEST_F(KeyCheck, UnreadableSecretFailsWithoutAnswer) {
  struct Unreadable {
    std::string path;
    std::string log;
  };
  const std::string dir = (dir_ / "dir").string();
  const std::string fifo = (dir_ / "fifo").string();
  const std::string zero = (dir_ / "zero").string();
  const std::string large = (dir_ / "large").string();
  const std::string huge = (dir_ / "huge").string();
  fs::create_directory(dir);
  // A named pipe nobody writes: a run that waited for a writer would hang here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Reading this would never reach an end, and the path itself is a link, so the file type must be
  // judged after the link is followed.
  fs::create_symlink("/dev/zero", zero);
  // One byte over the limit, the smallest size that must be refused.
  std::ofstream(large, std::ios::binary) << std::string(kSecretSizeLimit + 1, 'k');
  // resize_file needs an existing file, so an empty one is made first.
  std::ofstream(huge, std::ios::binary).close();
  fs::resize_file(huge, std::uintmax_t{1} << 30);  // sparse: takes no room on the disk
  const std::string kLimit = std::to_string(kSecretSizeLimit);
  const Unreadable cases[] = {
      {path_, "open " + path_ + ": No such file or directory"},
      {(dir_ / "none" / "x").string(), "open " + (dir_ / "none" / "x").string() + ": No such"},
      {dir, "read " + dir + ": not a regular file"},
      {fifo, "read " + fifo + ": not a regular file"},
      {zero, "read " + zero + ": not a regular file"},
      {large, "read " + large + ": larger than " + kLimit + " bytes"},
      {huge, "read " + huge + ": larger than " + kLimit + " bytes"},
  };
  for (const Unreadable& c : cases) {
    // Cleaning up goes by dir_, so pointing path_ elsewhere is harmless.
    path_ = c.path;
    const Outcome r = handleWith(keyHeader({"s3cret"}));
    EXPECT_EQ(r.status, 1) << c.path;
    EXPECT_EQ(r.out, "") << c.path;
    ASSERT_EQ(r.logs.size(), 1U) << c.path;
    // rfind with position 0 can only match at the start, which makes this a prefix test; a row may
    // leave off the end of the message.
    EXPECT_EQ(r.logs[0].rfind(c.log, 0), 0U) << r.logs[0];
  }
}

TEST_F(KeyCheck, SecretThroughLinksAndUpToTheLimitIsRead) {
  // Secret stores mount the file through a chain of relative links.
  const std::string padded = "s3cret" + std::string(kSecretSizeLimit - 6, ' ');
  fs::create_directory(dir_ / "..2026_01_01");
  // The content is exactly as long as the limit allows, six bytes of secret and spaces for the
  // rest, which are trimmed before the comparison.
  std::ofstream(dir_ / "..2026_01_01" / "secret_api_key", std::ios::binary) << padded;
  // A relative target is resolved from the directory that holds the link, so path_ leads through
  // "..data" to "..2026_01_01" whatever the working directory is.
  fs::create_directory_symlink("..2026_01_01", dir_ / "..data");
  fs::create_symlink("..data/secret_api_key", path_);
  const Outcome r = handleWith(keyHeader({"s3cret"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kUnlocked);
  EXPECT_EQ(r.logs, std::vector<std::string>{std::string(kChecked)});
}

// Both answers are covered: "s3cret" unlocks and the empty secret denies. In either case the first
// log line is about the check and the second about the failed write.
TEST_F(KeyCheck, FailedAnswerIsAFailedRun) {
  for (const std::string secret : {"s3cret", ""}) {
    writeSecret(secret);
    outError_ = ENOSPC;
    const Outcome r = handleWith(keyHeader({"s3cret"}));
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.logs.size(), 2U);
    EXPECT_EQ(r.logs[1], "write standard output: No space left on device");
  }
}

TEST_F(KeyCheck, ServeDecodesThenChecks) {
  writeSecret("s3cret\n");
  Outcome r = serveWith(R"({"header":{"X-Api-Key":["s3cret"]},"body":{"raw":"aGk="}})");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kUnlocked);
  r = serveWith(R"({"HEADER":{"X-Api-Key":["wrong"]}})");
  EXPECT_EQ(r.out, kDenied);
}

TEST_F(KeyCheck, UndecodableEnvelopeEndsBeforeTheSecretIsRead) {
  // The secret file is missing: a run that reached it would log the open error.
  for (const char* input : {"", "{", R"({"header":[]})", R"({"body":{"raw":"s3cret"}})"}) {
    const Outcome r = serveWith(input);
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_EQ(r.out, "") << input;
    ASSERT_EQ(r.logs.size(), 1U) << input;
    // Only the beginning is fixed; the decoder's own reason follows it.
    EXPECT_EQ(r.logs[0].rfind("decoding the request envelope: ", 0), 0U) << r.logs[0];
  }
}

TEST_F(KeyCheck, LogsHoldNeitherKeyNorSecret) {
  // The secret and all the keys share the word "Sesame", so one search finds either of them, even
  // when a log line holds only a part.
  const std::string secret = "Sesame-42";
  writeSecret(secret + "\n");
  for (const std::string key : {"Sesame-42", "Sesame-41", "Sesame-42 "}) {
    for (const std::string& line : handleWith(keyHeader({key})).logs) {
      EXPECT_EQ(line.find("Sesame"), std::string::npos) << line;
    }
  }
  // Both inputs fail to decode with the key in them, one by text after the envelope and one by a
  // string in place of a list. An error message that quoted its input would give the key away.
  const std::vector<std::string> bad = {R"({"header":{"X-Api-Key":["Sesame-42"]}} x)",
                                        R"({"header":{"X-Api-Key":"Sesame-42"}})"};
  for (const std::string& input : bad) {
    for (const std::string& line : serveWith(input).logs) {
      EXPECT_EQ(line.find("Sesame"), std::string::npos) << line;
    }
  }
}

// Checks the results, not the timing. The NUL pairs differ in length alone, so a comparison that
// padded the shorter side with zeros would fail, and "\xff" against "\x7f" differs only in the top
// bit.
TEST(EqualConstantTime, ComparesBytesAndLengths) {
  struct Pair {
    std::string key, secret;
    bool equal;
  };
  const Pair pairs[] = {
      {"abc", "abc", true},  {"", "", true},          {"abd", "abc", false},
      {"xbc", "abc", false}, {"ab", "abc", false},    {"abcd", "abc", false},
      {"", "abc", false},    {"abc", "", false},      {"\0\0\0"s, "\0\0"s, false},
      {"\0"s, ""s, false},   {"\xff", "\x7f", false},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(equalConstantTime(p.key, p.secret), p.equal) << p.key << " / " << p.secret;
  }
}

TEST(LogLine, StampIsLocalDateAndTime) {
  // tm counts years from 1900 and months from 0, so this is 2 January 2026.
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  char buf[kStampSize];
  // formatStamp returns the length, and the string copies the buffer only after that call has
  // filled it. The stamp is 20 characters with its closing space.
  EXPECT_EQ(std::string(buf, formatStamp(t, buf)), "2026/01/02 03:04:05 ");
  // A year below 1000 is padded to four digits, which keeps the width fixed.
  t.tm_year = 999 - 1900;
  t.tm_hour = 23;
  EXPECT_EQ(std::string(buf, formatStamp(t, buf)), "0999/01/02 23:04:05 ");
}

// The stamp logLine writes when TZ says `zone`, checked against UTC shifted by `offset` seconds.
void expectStampIn(const char* zone, long offset) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(setenv("TZ", zone, 1), 0);
  // Clock seconds do not depend on TZ, so adding the offset and formatting the sum as UTC gives
  // the local time of the zone without using the zone code under test.
  const std::time_t before = std::time(nullptr) + offset;
  logLine(fds[1], "message");
  const std::time_t after = std::time(nullptr) + offset;
  // With the write end closed, the read below returns 0 if nothing was logged, instead of waiting
  // forever.
  close(fds[1]);
  char buf[256];
  const ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  ASSERT_GT(n, 0);
  const std::string line(buf, static_cast<std::size_t>(n));
  // "YYYY/MM/DD HH:MM:SS message\n": digits where the pattern has 'd'.
  const std::string_view shape = "dddd/dd/dd dd:dd:dd message\n";
  // Must stop the helper on a mismatch, as the loop indexes both strings by the same position.
  ASSERT_EQ(line.size(), shape.size()) << line;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd') {
      EXPECT_TRUE(bytewise::IsDigit(line[i])) << line;
    } else {
      EXPECT_EQ(line[i], shape[i]) << line;
    }
  }
  const auto stamp = [](std::time_t t) {
    std::tm u{};
    gmtime_r(&t, &u);
    char b[kStampSize];
    return std::string(b, formatStamp(u, b));
  };
  // The format sorts as text, so the stamp must lie between the two readings of the clock.
  EXPECT_LE(stamp(before), line.substr(0, 20)) << zone;
  EXPECT_GE(stamp(after), line.substr(0, 20)) << zone;
}

TEST(LogLine, HonoursTheTimeZone) {
  const char* old = getenv("TZ");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  expectStampIn("UTC0", 0);
  expectStampIn("XYZ-14", 14 * 3600);  // POSIX signs: 14 hours east of UTC
  expectStampIn("ABC+9:30", -(9 * 3600 + 30 * 60));
  // A failed ASSERT in expectStampIn leaves only that helper, so the variable is put back in any
  // case. One that was not set is removed, since an empty TZ is not the same as none.
  if (saved) {
    setenv("TZ", saved->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Makes the C library read TZ again, so later tests in this process do not keep the last zone
  // tried here.
  tzset();
}

}  // namespace
}  // namespace keywarden
