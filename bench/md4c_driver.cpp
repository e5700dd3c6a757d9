// A peer for the benchmarks: Markdown on standard input to HTML on standard output through the
// md4c-html library, in its plain CommonMark dialect with no renderer flags.
#include <md4c-html.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

void appendOutput(const MD_CHAR* text, MD_SIZE size, void* out) {
  static_cast<std::string*>(out)->append(text, size);
}

}  // namespace

int main() {
  std::string input;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    input.append(buffer, static_cast<std::size_t>(n));
  }
  std::string html;
  html.reserve(input.size() + input.size() / 4);
  if (md_html(input.data(), static_cast<MD_SIZE>(input.size()), appendOutput, &html,
              MD_DIALECT_COMMONMARK, 0) != 0) {
    return 1;
  }
  for (std::size_t done = 0; done < html.size();) {
    const ssize_t w = ::write(STDOUT_FILENO, html.data() + done, html.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return 1;
    done += static_cast<std::size_t>(w);
  }
  return 0;
}
