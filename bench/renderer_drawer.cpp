/*
 * Measures the program's own renderer through the FrameDrawer interface, with one ScreenRenderer
 * kept for all frames.
 */
#include <string>

#include "frame_drawers.h"
#include "term/screen_renderer.h"

namespace ta::bench {

namespace {

class RendererDrawer final : public FrameDrawer {
 public:
  RendererDrawer() : renderer_(term::ColorMode::kAnsi16) {
    renderer_.setTerminalSize(kScreenColumns, kScreenRows);
  }
  size_t draw(const Screen& screen) override {
    // A new string each call, so the size covers this frame alone.
    std::string out;
    renderer_.render(screen.cells, screen.border, out);
    return out.size();
  }

 private:
  term::ScreenRenderer renderer_;
};

}  // namespace

std::unique_ptr<FrameDrawer> makeRendererDrawer() {
  return std::make_unique<RendererDrawer>();
}

}  // namespace ta::bench
