// Renders a document both ways Run can (block by block, and by a walk of the whole tree) and
// checks that the two agree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "tarnwick/html.h"

namespace tarnwick {

// Hands every call to an HTML renderer; not being one, it makes Run walk the whole tree.
class Forwarding : public Renderer {
 public:
  explicit Forwarding(std::shared_ptr<HTMLRenderer> r) : r_(std::move(r)) {}
  void RenderHeader(std::string& w, Node* n) override { r_->RenderHeader(w, n); }
  void RenderFooter(std::string& w, Node* n) override { r_->RenderFooter(w, n); }
  WalkStatus RenderNode(std::string& w, Node* n, bool entering) override {
    return r_->RenderNode(w, n, entering);
  }

 private:
  std::shared_ptr<HTMLRenderer> r_;
};

inline std::string RenderBothWays(std::string_view md, Extensions ext,
                                  const HTMLRendererParameters& params = {}) {
  const std::string streamed =
      Run(md, {WithExtensions(ext), WithRenderer(NewHTMLRenderer(params))});
  const std::string whole = Run(
      md,
      {WithExtensions(ext), WithRenderer(std::make_shared<Forwarding>(NewHTMLRenderer(params)))});
  EXPECT_EQ(streamed, whole) << md;
  return streamed;
}

}  // namespace tarnwick
