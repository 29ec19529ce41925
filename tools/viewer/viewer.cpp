// The viewer's window and event loop. Layout and drawing run in a worker thread while the
// window stays responsive; the object's notifications (busy, title) arrive at the
// window's port and set the title.
#include "viewer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "drawing_object.h"
#include "output_file.h"
#include "png_writer.h"
#include "streams.h"

namespace {

int fail(const std::string &message) {
  std::fprintf(stderr, "drawdt: %s\n", message.c_str());
  return 1;
}

// NAME.dr2d beside FILE.EXT (in the current folder for standard input), without ".dr2d".
std::string save_base(const Input &in) {
  if (in.object_name()) return "stdin";
  std::string base = in.path();
  size_t slash = base.find_last_of('/');
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) base.resize(dot);
  return base;
}

class Viewer {
 public:
  Viewer(Session &s, Object *o, const Input &in, const ViewerOptions &opt) : s_(s), o_(o), in_(in), opt_(opt) {}
  ~Viewer();
  bool open(long width, long height, std::string &error);
  int run();

 private:
  void handle(const SDL_Event &ev);
  void start_layout(int width, int height, bool initial);
  void finish_layout();
  void read_notifications();
  void update_title();
  void present(bool capture = false);
  void save();
  void script_step();

  Session &s_;
  Object *o_;
  const Input &in_;
  const ViewerOptions &opt_;
  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;
  SDL_Texture *texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  struct MsgPort *port_ = nullptr;

  std::unique_ptr<Canvas> shown_, drawing_;  // on screen; being drawn by the worker
  std::thread worker_;
  std::atomic<bool> workerDone_{false};
  int wantW_ = 0, wantH_ = 0;  // the window's inner size
  int shownW_ = 0, shownH_ = 0;

  std::string title_, status_;
  bool busy_ = false, quit_ = false, saveRequested_ = false;
  int exitStatus_ = 0;

  // Scripted runs.
  bool scripted_ = false, awaitResize_ = false;
};

Viewer::~Viewer() {
  if (worker_.joinable()) worker_.join();
  read_notifications();  // replies free what is still queued
  drawing_.reset();
  shown_.reset();
  if (port_) s_.IExec->DeleteMsgPort(port_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool Viewer::open(long width, long height, std::string &error) {
  IPTR title = 0;
  s_.IIntuition->GetAttr(DTA_Title, o_, &title);
  title_ = title ? reinterpret_cast<const char *>(title) : in_.label();
  port_ = s_.IExec->CreateMsgPort();
  if (!port_) {
    error = "out of memory";
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drivers that show nothing: a window no one sees
  // would never be closed. They are used only when asked for by name.
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) && !SDL_getenv("SDL_VIDEODRIVER")) {
    error = "cannot open a window: no display (is DISPLAY set?)";
    return false;
  }
  window_ = SDL_CreateWindow("drawdt", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(width), int(height),
                             SDL_WINDOW_RESIZABLE);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_GetRendererOutputSize(renderer_, &wantW_, &wantH_);
  update_title();
  return true;
}

void Viewer::update_title() {
  std::string t = title_ + (busy_ ? " (busy)" : "") + " - drawdt";
  if (!status_.empty()) t += " - " + status_;
  SDL_SetWindowTitle(window_, t.c_str());
}

void Viewer::start_layout(int width, int height, bool initial) {
  drawing_ = std::make_unique<Canvas>(s_);
  if (!drawing_->create(width, height)) {
    drawing_.reset();
    status_ = "out of memory for " + std::to_string(width) + "x" + std::to_string(height);
    update_title();
    shownW_ = width;  // not tried again until the size changes
    shownH_ = height;
    return;
  }
  drawing_->window.UserPort = port_;
  workerDone_ = false;
  // The first layout draws; a later one only takes the new box, and the window draws,
  // as an application does after a layout.
  worker_ = std::thread([this, width, height, initial] {
    layout_picture(s_, o_, width, height, drawing_.get(), initial);
    if (!initial) render_drawing(s_, o_, *drawing_);
    workerDone_ = true;
  });
}

void Viewer::finish_layout() {
  worker_.join();
  shown_ = std::move(drawing_);
  shownW_ = int(shown_->bitmap->Width);
  shownH_ = int(shown_->bitmap->Height);
  if (!texture_ || textureW_ != shownW_ || textureH_ != shownH_) {
    if (texture_) SDL_DestroyTexture(texture_);
    // The top byte of the pixels is no alpha: the pen colours leave it as they were given.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, shownW_, shownH_);
    textureW_ = shownW_;
    textureH_ = shownH_;
  }
  if (texture_) SDL_UpdateTexture(texture_, nullptr, shown_->bitmap->Pixels, int(shown_->bitmap->BytesPerRow));
  present();
}

void Viewer::read_notifications() {
  if (!port_) return;
  bool changed = false;
  while (auto *m = reinterpret_cast<struct IntuiMessage *>(s_.IExec->GetMsg(port_))) {
    if (m->Class == IDCMP_IDCMPUPDATE) {
      struct TagItem *state = static_cast<struct TagItem *>(m->IAddress);
      while (struct TagItem *t = s_.IUtility->NextTagItem(&state)) {
        if (t->ti_Tag == DTA_Busy) busy_ = t->ti_Data != 0;
        else if (t->ti_Tag == DTA_Title && t->ti_Data) title_ = reinterpret_cast<const char *>(t->ti_Data);
        else continue;
        changed = true;
      }
    }
    s_.IExec->ReplyMsg(&m->ExecMessage);
  }
  if (changed && window_) update_title();
}

void Viewer::present(bool capture) {
  SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    SDL_Rect dst = {0, 0, textureW_, textureH_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }
  if (capture) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
    FILE *f = ok ? std::fopen(opt_.screenshot.c_str(), "wb") : nullptr;
    ok = f && drawdt::WritePng(f, pixels.data(), uint32_t(w), uint32_t(h));
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) exitStatus_ = fail(opt_.screenshot + ": cannot write the screenshot");
  }
  SDL_RenderPresent(renderer_);
}

void Viewer::save() {
  saveRequested_ = false;
  const std::string base = save_base(in_);
  OutputFile out(base + ".dr2d");
  std::string saved;
  if (out.create() && save_dr2d(s_, o_, out.temp_path())) {
    // The first free name: NAME.dr2d, NAME-1.dr2d, ...; an existing file is never replaced.
    for (int i = 0; i < 10000 && saved.empty(); i++) {
      std::string name = base + (i ? "-" + std::to_string(i) : "") + ".dr2d";
      if (out.commit_new(name)) saved = name;
      else if (errno != EEXIST) break;
    }
  }
  if (saved.empty()) {
    status_ = "cannot save the drawing";
    fail(base + ".dr2d: cannot save the drawing");
  } else {
    status_ = "saved to " + saved;
    std::printf("saved %s\n", saved.c_str());
    std::fflush(stdout);
  }
  update_title();
}

void Viewer::handle(const SDL_Event &ev) {
  if (ev.type == SDL_QUIT) {
    quit_ = true;
  } else if (ev.type == SDL_KEYDOWN) {
    SDL_Keycode k = ev.key.keysym.sym;
    if (k == SDLK_q || k == SDLK_ESCAPE) quit_ = true;
    else if (k == SDLK_s) saveRequested_ = true;
  } else if (ev.type == SDL_WINDOWEVENT) {
    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      SDL_GetRendererOutputSize(renderer_, &wantW_, &wantH_);
      if (awaitResize_ && wantW_ == opt_.resizeWidth && wantH_ == opt_.resizeHeight) awaitResize_ = false;
      present();
    } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
      present();
    }
  }
}

// Once the drawing is first on screen: the scripted resize and keys.
void Viewer::script_step() {
  scripted_ = true;
  if (opt_.resizeWidth > 0) {
    awaitResize_ = true;
    SDL_SetWindowSize(window_, int(opt_.resizeWidth), int(opt_.resizeHeight));
  }
  for (char c : opt_.keys) {
    SDL_Event ev = {};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = SDL_GetWindowID(window_);
    ev.key.keysym.sym = SDL_Keycode(c);
    SDL_PushEvent(&ev);
  }
}

int Viewer::run() {
  start_layout(wantW_, wantH_, true);
  const bool automatic = opt_.exitAfterDraw || !opt_.screenshot.empty();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!quit_) {
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, 10)) {
      do handle(ev);
      while (SDL_PollEvent(&ev));
    }
    read_notifications();
    if (drawing_ && workerDone_) {
      finish_layout();
      if (!scripted_ && automatic) script_step();
    }
    if (drawing_) continue;  // the worker has the object
    if (wantW_ > 0 && wantH_ > 0 && (wantW_ != shownW_ || wantH_ != shownH_)) {
      start_layout(wantW_, wantH_, false);
    } else if (saveRequested_) {
      save();
    } else if (automatic && scripted_ && !awaitResize_ && SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) == 0) {
      if (!opt_.screenshot.empty()) present(true);
      if (opt_.exitAfterDraw) break;
    } else if (automatic && std::chrono::steady_clock::now() > deadline) {
      return fail("the window did not reach the scripted state in time");
    }
  }
  return exitStatus_;
}

}  // namespace

int run_viewer(const ViewerOptions &opt) {
  std::string error;
  OpenedDrawing drawing;
  if (!drawing.open(opt.file, error)) return fail(error);
  Session &s = drawing.s;
  const Input &in = drawing.in;
  Object *o = drawing.o;

  long width = opt.width, height = opt.height;
  if (width <= 0 || height <= 0) {
    long nominalW, nominalH;
    nominal_size(s, o, nominalW, nominalH);
    width = 640;
    height = 480;
    if (nominalW > 0 && nominalH > 0) {
      // The drawing's own size, made smaller to fit a usual screen.
      double scale = std::min({1.0, 1200.0 / double(nominalW), 900.0 / double(nominalH)});
      width = std::max(16L, long(nominalW * scale + 0.5));
      height = std::max(16L, long(nominalH * scale + 0.5));
    }
  }
  int status;
  {
    Viewer v(s, o, in, opt);
    status = v.open(width, height, error) ? v.run() : fail(error);
  }
  return status;
}
