// The key-guarded function: decodes the request envelope, compares the request's "X-Api-Key"
// header field with the secret mounted as a file, and answers with one line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "types/types.h"

namespace keywarden {

// Where the host mounts the secret.
inline constexpr std::string_view kSecretPath = "/run/secrets/secret_api_key";
// The header field holding the request's key, looked up by exactly this name.
inline constexpr std::string_view kKeyHeader = "X-Api-Key";
// The largest secret file read. A key is a few hundred bytes at most; anything near this size is
// a mounting mistake, and reading it whole (a 1 GB file, a link to /dev/zero) must not eat the
// run's memory. A longer file is an error, never a truncated secret.
inline constexpr std::size_t kSecretSizeLimit = 64 * 1024;

inline constexpr std::string_view kUnlocked = "Unlocked the function!\n";
inline constexpr std::string_view kDenied = "Access denied!\n";

// What a run talks to: the secret file and the two output streams.
struct Env {
  std::string secretPath;
  std::function<int(std::string_view)> out;   // takes the answer, in one piece: 0 or an errno
  std::function<void(std::string_view)> log;  // receives each log message, without stamp
};

// Checks the request's key against the secret, read anew from `env.secretPath`, and writes the
// answer. A secret that is empty once trimmed of white space never unlocks. Returns the exit
// status: 0 after an answer, 1 when the secret could not be read (then nothing is written to
// `out`) or the answer could not be written (then the failed write is logged). No log message
// holds the key, the secret or anything derived from them.
int handle(const types::HeaderTable& header, std::string_view body, const Env& env);

// One whole request: decodes `input` and hands it to handle. An envelope that does not decode
// is logged and ends the run with status 1 before the secret is read.
int serve(std::string_view input, const Env& env);

}  // namespace keywarden
