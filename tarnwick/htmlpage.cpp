// The HTML renderer's complete page (HTMLWholePage): the document's head, with the title, the
// style sheet and the icon the parameters name, before the body, and the closing tags after it.
#include "tarnwick/esc.h"
#include "tarnwick/html.h"

namespace tarnwick {

void HTMLRenderer::writeDocumentHeader(std::string& w) {
  const bool xhtml = (Flags & HTMLXHTMLStyle) != 0;
  const std::string_view close = xhtml ? " />\n" : ">\n";
  if (xhtml) {
    w.append(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n");
  } else {
    w.append("<!DOCTYPE html>\n<html>\n");
  }
  w.append("<head>\n  <title>");
  escapeHTML(w, Title);
  w.append("</title>\n  <meta charset=\"utf-8\"");
  w.append(close);
  if (!CSS.empty()) {
    w.append("  <link rel=\"stylesheet\" type=\"text/css\" href=\"");
    escapeHTML(w, CSS);
    w.append("\"");
    w.append(close);
  }
  if (!Icon.empty()) {
    w.append("  <link rel=\"icon\" type=\"image/x-icon\" href=\"");
    escapeHTML(w, Icon);
    w.append("\"");
    w.append(close);
  }
  w.append("</head>\n");
  // Through `out`, so that the first block's `cr` puts a blank line after the body tag.
  out(w, "<body>\n");
}

void HTMLRenderer::writeDocumentFooter(std::string& w) {
  w.append("\n</body>\n</html>\n");
}

}  // namespace tarnwick
