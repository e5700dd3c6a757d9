// The page function sanitises the engine's output piece by piece as it is written; its page
// must be the one that sanitising the whole rendered fragment gives, on the end-to-end cases,
// the adversarial families and long documents whose HTML crosses many pieces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "pagewright/page.h"
#include "scourwell/pattern.h"
#include "scourwell/policies.h"
#include "tarnwick/markdown.h"

namespace {

std::string twoStagePage(std::string_view markdown) {
  const std::string fragment = tarnwick::Run(markdown, {tarnwick::WithNoExtensions()});
  return scourwell::UGCPolicy().SanitizeBytes(fragment) + "\n";
}

// The bytes a case file writes as \n, \t, \r, \0, \xHH and \\.
std::string unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
    }
  }
  return out;
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Markdown of every end-to-end case: the part of each case before its "----" line.
std::vector<std::string> caseInputs() {
  std::vector<std::string> inputs;
  const std::filesystem::path dir =
      std::filesystem::path(PW_SOURCE_DIR) / "tests/e2e/pagewright/cases";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string all = "\n" + contents(entry.path());
    std::size_t at = 0;
    while (at < all.size()) {
      std::size_t end = all.find("\n====\n", at);
      if (end == std::string::npos) end = all.size();
      const std::string block = all.substr(at, end - at) + "\n";
      const std::size_t sep = block.find("\n----\n");
      if (sep != std::string::npos) inputs.push_back(unescape(block.substr(1, sep)));
      at = end + 5;
    }
  }
  return inputs;
}

// Every adversarial family at `sizes`, written by families.py into `dir` as NAME-SIZE.
void writeFamilies(const std::filesystem::path& dir, const std::string& sizes) {
  const std::string script =
      "import os, sys; sys.path.insert(0, sys.argv[1]); import families\n"
      "for name, f in families.FAMILIES.items():\n"
      "    for n in (" +
      sizes +
      "):\n"
      "        p = os.path.join(sys.argv[2], f'{name}-{n}')\n"
      "        open(p, 'wb').write(f.build(n))\n";
  const std::string command = std::string(PW_PYTHON) + " -c \"" + script + "\" " + PW_SOURCE_DIR +
                              "/tests/e2e/pathological " + dir.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(Page, EqualsTheTwoStagePageOnTheEndToEndCases) {
  const std::vector<std::string> inputs = caseInputs();
  ASSERT_GT(inputs.size(), 10u);
  std::string all;
  for (const std::string& in : inputs) {
    EXPECT_EQ(pagewright::Page(in), twoStagePage(in)) << in;
    all += in + "\n\n";
  }
  // All of them in one document, many times over, so that the HTML goes in many pieces.
  std::string doc;
  while (doc.size() < 400000)
    doc += all;
  EXPECT_EQ(pagewright::Page(doc), twoStagePage(doc));
}

TEST(Page, EqualsTheTwoStagePageOnTheAdversarialFamilies) {
  // A folder of this process's own: test runs of other builds may be running beside this one.
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("page-families-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  writeFamilies(dir, "1000, 100000");
  int tried = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string md = contents(entry.path());
    EXPECT_EQ(pagewright::Page(md), twoStagePage(md));
    ++tried;
  }
  EXPECT_GT(tried, 40);
  std::filesystem::remove_all(dir);
}

// Every file under the source folder `dir`, whole.
std::vector<std::string> filesUnder(const char* dir) {
  std::vector<std::string> out;
  const std::filesystem::path root = std::filesystem::path(PW_SOURCE_DIR) / dir;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) out.push_back(contents(entry.path()));
  }
  return out;
}

// The package's patterns all have matchers, so no page needs RE2, whatever the language of the
// document: compiling one pattern costs a request millions of instructions. Runs in a fresh
// process (the threadsafe death-test style re-executes the binary).
TEST(PageDeathTest, NoPageCompilesAPattern) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    std::vector<std::string> inputs = caseInputs();
    for (const char* dir : {"fuzz/corpus", "bench/inputs"}) {
      for (std::string& file : filesUnder(dir))
        inputs.push_back(std::move(file));
    }
    for (const std::string& in : inputs)
      pagewright::Page(in);
    std::exit(inputs.size() > 70 ? static_cast<int>(scourwell::Pattern::CompiledCount()) : 99);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
