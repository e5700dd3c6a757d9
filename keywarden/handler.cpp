// The key check and the run of one request.
#include "keywarden/handler.h"

#include <cstring>
#include <optional>
#include <string>

#include "keywarden/fileio.h"
#include "keywarden/keycheck.h"
#include "unitext/unitext.h"

namespace keywarden {
namespace {

// The first value under exactly kKeyHeader; empty when there is no such entry or it has no
// values.
std::string_view requestKey(const types::HeaderTable& header) {
  const auto it = header.find(kKeyHeader);
  if (it == header.end() || it->second.empty()) return {};
  return it->second.front();
}

// Writes the answer. A host cannot tell a lost answer from an empty one, so a failed write ends
// the run with status 1.
int answer(const Env& env, std::string_view text) {
  if (const int error = env.out(text); error != 0) {
    env.log(std::string("write standard output: ") + std::strerror(error));
    return 1;
  }
  return 0;
}

}  // namespace

int handle(const types::HeaderTable& header, std::string_view /*body*/, const Env& env) {
  const std::string_view key = requestKey(header);
  std::string err;
  const std::optional<std::string> file = readFile(env.secretPath, kSecretSizeLimit, err);
  if (!file) {
    env.log(err);
    return 1;
  }
  const std::string_view secret = unitext::TrimSpace(*file);
  if (secret.empty()) {
    // An empty secret would let in every request that carries no key: a mounting mistake, so
    // fail closed.
    env.log("the secret file " + env.secretPath + " holds no secret: access denied");
    return answer(env, kDenied);
  }
  env.log("checking the API key of a request");
  return answer(env, equalConstantTime(key, secret) ? kUnlocked : kDenied);
}

int serve(std::string_view input, const Env& env) {
  const types::Unmarshaled decoded = types::UnmarshalRequest(input);
  if (decoded.err) {
    env.log(*decoded.err);
    return 1;
  }
  return handle(decoded.req->Header, decoded.req->Body.Raw, env);
}

}  // namespace keywarden
