// The viewer's window and event loop. The drawing keeps its proportions: it is laid out
// into the largest box of its shape that fits the window (times the zoom, moved by the
// pan), centred on white. Layout and drawing run in a worker thread while the window stays
// responsive; the object's notifications (busy, title) arrive at the window's port and
// set the title. Paging to another drawing disposes of the shown one and opens the next.
#include "viewer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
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

const struct {
  const char *keys, *what;
} kHelp[] = {
    {"+  -  or the wheel", "zoom in, out"},
    {"0", "fit the window"},
    {"arrows, or drag", "move the drawing"},
    {"Page Down, Space", "the next drawing"},
    {"Page Up, Backspace", "the drawing before"},
    {"Home, End", "the first, the last drawing"},
    {"S", "save as DR2D beside the file"},
    {"H or F1", "show or hide these keys"},
    {"Q or Escape", "close"},
};

// Fonts the help may be written in, the first found.
const char *const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

constexpr double kZoomStep = 1.25;
constexpr long kMaxBox = 16000;  // the box's sides stay within the platform's coordinates

// NAME.dr2d beside FILE.EXT (in the current folder for standard input), without ".dr2d".
std::string save_base(const Input &in) {
  if (in.spooled()) return "stdin";
  std::string base = in.path();
  size_t slash = base.find_last_of('/');
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) base.resize(dot);
  return base;
}

// What the window shows: its inner size and the drawing's box in it.
struct View {
  int winW = 0, winH = 0;
  long left = 0, top = 0, width = 0, height = 0;
  bool operator==(const View &) const = default;
};

// One of the drawings to page through.
struct Page {
  std::string file;
  bool named;  // on the command line, not found beside it
};

// The drawing on show: its input, and the object loaded from it.
struct Shown {
  Session &s;
  Input in;
  Object *o = nullptr;
  explicit Shown(Session &session) : s(session) {}
  ~Shown() {
    if (o) s.IDataTypes->DisposeDTObject(o);
  }
};

class Viewer {
 public:
  Viewer(Session &s, std::vector<Page> pages, size_t index, std::unique_ptr<Shown> shown, const ViewerOptions &opt)
      : s_(s), pages_(std::move(pages)), index_(index), opt_(opt) {
    show(std::move(shown));
  }
  ~Viewer();
  bool open(long width, long height, std::string &error);
  int run();

 private:
  void show(std::unique_ptr<Shown> shown);
  void turn_page();
  // The drawing's title; its file's name without the folder when it is the file's name.
  void set_title(const std::string &title) {
    const size_t slash = title.rfind('/');
    title_ = title == in_->label() && slash != std::string::npos ? title.substr(slash + 1) : title;
  }
  // Asks for the page at from, or the nearest that opens in the direction of step.
  void request_page(long from, int step) {
    pageFrom_ = std::clamp(from, 0L, long(pages_.size()) - 1);
    pageStep_ = step;
  }
  // The page a key counts from: the one asked for and not yet shown, or the one on show.
  long page_now() const { return pageStep_ ? pageFrom_ : long(index_); }
  View wanted() const;
  void zoom(double factor);
  void pan(long dx, long dy);
  void handle(const SDL_Event &ev);
  void handle_key(SDL_Keycode k);
  void start_layout(const View &view);
  void finish_layout();
  void read_notifications();
  void update_title();
  void draw_help();
  void present(bool capture = false);
  void save();
  void script_step();
  void push_key(SDL_Keycode k);

  Session &s_;
  std::vector<Page> pages_;
  size_t index_;
  std::unique_ptr<Shown> shownDrawing_;
  Object *o_ = nullptr;
  const Input *in_ = nullptr;
  const ViewerOptions &opt_;
  long nominalW_ = 0, nominalH_ = 0;
  // A page asked for by the keys: from that page on, by step (1 onwards, -1 back).
  int pageStep_ = 0;
  long pageFrom_ = 0;
  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;
  SDL_Texture *texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  TTF_Font *font_ = nullptr;
  struct MsgPort *port_ = nullptr;

  std::unique_ptr<Canvas> shown_, drawing_;  // on screen; being drawn by the worker
  std::thread worker_;
  std::atomic<bool> workerDone_{false};
  bool laidOut_ = false;  // the first layout (which draws) is done
  int winW_ = 0, winH_ = 0;  // the window's inner size
  double zoom_ = 1;          // 1: the drawing fits the window
  long panX_ = 0, panY_ = 0;  // the box's offset from its centred place
  bool dragging_ = false, help_ = false;
  View shownView_, drawingView_;

  std::string title_, status_, titleShown_;  // the window's title without the keys
  bool busy_ = false, quit_ = false, saveRequested_ = false;
  int exitStatus_ = 0;

  // Scripted runs.
  bool scripted_ = false, awaitResize_ = false, scriptDone_ = false;
};

Viewer::~Viewer() {
  if (worker_.joinable()) worker_.join();
  read_notifications();  // replies free what is still queued
  drawing_.reset();
  shown_.reset();
  shownDrawing_.reset();
  if (port_) s_.IExec->DeleteMsgPort(port_);
  if (font_) TTF_CloseFont(font_);
  if (TTF_WasInit()) TTF_Quit();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// Takes the drawing to show, fitted to the window again.
void Viewer::show(std::unique_ptr<Shown> shown) {
  shownDrawing_ = std::move(shown);
  o_ = shownDrawing_->o;
  in_ = &shownDrawing_->in;
  nominal_size(s_, o_, nominalW_, nominalH_);
  IPTR title = 0;
  s_.IIntuition->GetAttr(DTA_Title, o_, &title);
  set_title(title ? reinterpret_cast<const char *>(title) : in_->label());
  zoom_ = 1;
  panX_ = panY_ = 0;
  laidOut_ = false;     // the new object's first layout draws it
  shownView_ = View();  // and the loop starts it
  status_.clear();
}

// Opens the page asked for, going on past pages that cannot be opened (each reported);
// past the first or the last page, the drawing on show stays.
void Viewer::turn_page() {
  const int step = pageStep_;
  pageStep_ = 0;
  long skipped = 0;
  for (long i = pageFrom_; i >= 0 && i < long(pages_.size()); i += step) {
    if (size_t(i) == index_) {
      if (skipped) continue;
      // Already on show: a key past the first or the last page says so.
      if (step < 0 && index_ == 0) status_ = "the first drawing";
      else if (step > 0 && index_ + 1 == pages_.size()) status_ = "the last drawing";
      update_title();
      return;
    }
    auto next = std::make_unique<Shown>(s_);
    std::string error;
    next->o = open_input(s_, next->in, pages_[i].file, error);
    if (!next->o) {
      fail(error);
      if (pages_[i].named) exitStatus_ = 1;
      skipped++;
      continue;
    }
    read_notifications();  // the old object's, before it goes
    index_ = size_t(i);
    show(std::move(next));
    if (skipped) status_ = "skipped " + std::to_string(skipped) + (skipped == 1 ? " file" : " files");
    update_title();
    return;
  }
  status_ = skipped ? "no other drawing could be opened" : (step > 0 ? "the last drawing" : "the first drawing");
  update_title();
}

bool Viewer::open(long width, long height, std::string &error) {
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
  // No larger than the screen: a large drawing opens in its own proportions, made smaller.
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 100 && usable.h > 100) {
    const double room = std::min({1.0, (usable.w - 16) / double(width), (usable.h - 48) / double(height)});
    width = std::max(16L, long(width * room));
    height = std::max(16L, long(height * room));
  }
  window_ = SDL_CreateWindow("drawdt", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(width), int(height),
                             SDL_WINDOW_RESIZABLE);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (TTF_Init() == 0)
    for (const char *path : kFonts)
      if ((font_ = TTF_OpenFont(path, 14))) break;
  SDL_GetRendererOutputSize(renderer_, &winW_, &winH_);
  update_title();
  return true;
}

// The largest box of the drawing's proportions in the window, times the zoom, centred,
// moved by the pan. A drawing without a usable size fills the window.
View Viewer::wanted() const {
  View v;
  v.winW = winW_;
  v.winH = winH_;
  double fitW = winW_, fitH = winH_;
  if (nominalW_ > 0 && nominalH_ > 0) {
    const double scale = std::min(winW_ / double(nominalW_), winH_ / double(nominalH_));
    fitW = nominalW_ * scale;
    fitH = nominalH_ * scale;
  }
  v.width = std::clamp(std::lround(fitW * zoom_), 1L, kMaxBox);
  v.height = std::clamp(std::lround(fitH * zoom_), 1L, kMaxBox);
  v.left = (winW_ - v.width) / 2 + panX_;
  v.top = (winH_ - v.height) / 2 + panY_;
  return v;
}

void Viewer::zoom(double factor) {
  const View before = wanted();
  const double limit = double(kMaxBox) / double(std::max(before.width, before.height)) * zoom_;
  const double next = std::clamp(zoom_ * factor, 0.05, limit);
  // The point at the window's centre stays there.
  const double f = next / zoom_;
  zoom_ = next;
  panX_ = std::lround(panX_ * f);
  panY_ = std::lround(panY_ * f);
  pan(0, 0);
}

// Moves the box by (dx, dy), keeping at least a quarter of the window covered by the
// drawing, or the drawing wholly inside the window when it is smaller.
void Viewer::pan(long dx, long dy) {
  panX_ += dx;
  panY_ += dy;
  const View v = wanted();
  auto limit = [](long &p, long box, int win) {
    const long slack = std::abs(win - box) / 2;
    const long margin = box > win ? slack + win / 4 : slack;
    p = std::clamp(p, -margin, margin);
  };
  limit(panX_, v.width, v.winW);
  limit(panY_, v.height, v.winH);
}

// NAME (N/M) - SCALE% - drawdt: the scale is that of the drawing's own size as shown.
void Viewer::update_title() {
  if (!window_) return;
  std::string t = title_;
  if (pages_.size() > 1) t += " (" + std::to_string(index_ + 1) + "/" + std::to_string(pages_.size()) + ")";
  if (busy_) t += " (busy)";
  const View v = wanted();
  const double scale = nominalW_ > 0 ? double(v.width) / double(nominalW_) : zoom_;
  t += " - " + std::to_string(std::lround(scale * 100)) + "% - drawdt";
  if (!status_.empty()) t += " - " + status_;
  else if (!font_ || !help_) t += " - H: keys";
  titleShown_ = t;
  if (help_ && !font_) {
    t = "keys:";
    for (const auto &line : kHelp) t += std::string("  ") + line.keys + ": " + line.what + ";";
  }
  SDL_SetWindowTitle(window_, t.c_str());
}

void Viewer::start_layout(const View &view) {
  drawing_ = std::make_unique<Canvas>(s_);
  drawingView_ = view;
  if (!drawing_->create(view.winW, view.winH)) {
    drawing_.reset();
    status_ = "out of memory for " + std::to_string(view.winW) + "x" + std::to_string(view.winH);
    update_title();
    shownView_ = view;  // not tried again until the view changes
    return;
  }
  drawing_->window.UserPort = port_;
  workerDone_ = false;
  const bool initial = !laidOut_;
  laidOut_ = true;
  // The first layout draws; a later one only takes the new box, and the window draws,
  // as an application does after a layout.
  worker_ = std::thread([this, view, initial] {
    clear_canvas(*drawing_);
    layout_picture(s_, o_, view.width, view.height, drawing_.get(), initial, view.left, view.top);
    if (!initial) render_drawing(s_, o_, *drawing_);
    workerDone_ = true;
  });
}

void Viewer::finish_layout() {
  worker_.join();
  shown_ = std::move(drawing_);
  shownView_ = drawingView_;
  const int w = int(shown_->bitmap->Width), h = int(shown_->bitmap->Height);
  if (!texture_ || textureW_ != w || textureH_ != h) {
    if (texture_) SDL_DestroyTexture(texture_);
    // The top byte of the pixels is no alpha: the pen colours leave it as they were given.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    textureW_ = w;
    textureH_ = h;
  }
  if (texture_) SDL_UpdateTexture(texture_, nullptr, shown_->bitmap->Pixels, int(shown_->bitmap->BytesPerRow));
  update_title();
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
        else if (t->ti_Tag == DTA_Title && t->ti_Data) set_title(reinterpret_cast<const char *>(t->ti_Data));
        else continue;
        changed = true;
      }
    }
    s_.IExec->ReplyMsg(&m->ExecMessage);
  }
  if (changed && window_) update_title();
}

// The keys, written in two columns over a dark panel in the window's top left corner.
void Viewer::draw_help() {
  if (!font_) return;
  struct Text {
    SDL_Texture *texture;
    int w, h;
  };
  auto make = [&](const char *text) {
    Text t = {nullptr, 0, 0};
    if (SDL_Surface *surface = TTF_RenderUTF8_Blended(font_, text, SDL_Color{255, 255, 255, 255})) {
      t = {SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h};
      SDL_FreeSurface(surface);
    }
    return t;
  };
  std::vector<std::pair<Text, Text>> rows;
  int keysW = 0, whatW = 0, height = 0;
  for (const auto &line : kHelp) {
    rows.emplace_back(make(line.keys), make(line.what));
    keysW = std::max(keysW, rows.back().first.w);
    whatW = std::max(whatW, rows.back().second.w);
    height += std::max(rows.back().first.h, rows.back().second.h);
  }
  const int gap = 16;
  SDL_Rect panel = {8, 8, keysW + gap + whatW + 16, height + 12};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 200);
  SDL_RenderFillRect(renderer_, &panel);
  int y = panel.y + 6;
  for (auto &[keys, what] : rows) {
    for (const auto &[t, x] : {std::pair{keys, panel.x + 8}, std::pair{what, panel.x + 8 + keysW + gap}}) {
      if (!t.texture) continue;
      SDL_Rect at = {x, y, t.w, t.h};
      SDL_RenderCopy(renderer_, t.texture, nullptr, &at);
      SDL_DestroyTexture(t.texture);
    }
    y += std::max(keys.h, what.h);
  }
}

void Viewer::present(bool capture) {
  SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    SDL_Rect dst = {0, 0, textureW_, textureH_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }
  if (help_) draw_help();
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
  const std::string base = save_base(*in_);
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

void Viewer::handle_key(SDL_Keycode k) {
  const long stepX = std::max(1, winW_ / 10), stepY = std::max(1, winH_ / 10);
  switch (k) {
    case SDLK_q:
    case SDLK_ESCAPE: quit_ = true; break;
    case SDLK_s: saveRequested_ = true; break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: zoom(kZoomStep); break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: zoom(1 / kZoomStep); break;
    case SDLK_0:
    case SDLK_KP_0:
      zoom_ = 1;
      panX_ = panY_ = 0;
      break;
    // An arrow shows more of the drawing on its side: the drawing moves the other way.
    case SDLK_LEFT: pan(stepX, 0); break;
    case SDLK_RIGHT: pan(-stepX, 0); break;
    case SDLK_UP: pan(0, stepY); break;
    case SDLK_DOWN: pan(0, -stepY); break;
    case SDLK_PAGEDOWN:
    case SDLK_SPACE: request_page(page_now() + 1, 1); break;
    case SDLK_PAGEUP:
    case SDLK_BACKSPACE: request_page(page_now() - 1, -1); break;
    case SDLK_HOME: request_page(0, 1); break;
    case SDLK_END: request_page(long(pages_.size()) - 1, -1); break;
    case SDLK_h:
    case SDLK_F1:
      help_ = !help_;
      update_title();
      present();
      break;
    default: break;
  }
}

void Viewer::handle(const SDL_Event &ev) {
  switch (ev.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN: handle_key(ev.key.keysym.sym); break;
    case SDL_MOUSEWHEEL:
      if (ev.wheel.y) zoom(ev.wheel.y > 0 ? kZoomStep : 1 / kZoomStep);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) dragging_ = true;
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT) dragging_ = false;
      break;
    case SDL_MOUSEMOTION:
      if (dragging_ && (ev.motion.state & SDL_BUTTON_LMASK)) pan(ev.motion.xrel, ev.motion.yrel);
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SDL_GetRendererOutputSize(renderer_, &winW_, &winH_);
        pan(0, 0);
        if (awaitResize_ && winW_ == opt_.resizeWidth && winH_ == opt_.resizeHeight) awaitResize_ = false;
        present();
      } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
        present();
      }
      break;
    default: break;
  }
}

void Viewer::push_key(SDL_Keycode k) {
  SDL_Event ev = {};
  ev.type = SDL_KEYDOWN;
  ev.key.windowID = SDL_GetWindowID(window_);
  ev.key.keysym.sym = k;
  SDL_PushEvent(&ev);
}

// Once the drawing is first on screen: the scripted resize, keys, wheel and drags.
void Viewer::script_step() {
  scripted_ = true;
  if (opt_.resizeWidth > 0) {
    awaitResize_ = true;
    SDL_SetWindowSize(window_, int(opt_.resizeWidth), int(opt_.resizeHeight));
  }
  const std::string &keys = opt_.keys;
  for (size_t i = 0; i < keys.size(); i++) {
    if (keys[i] != '{' || keys.find('}', i) == std::string::npos) {
      push_key(SDL_Keycode(keys[i]));
      continue;
    }
    const size_t end = keys.find('}', i);
    const std::string name = keys.substr(i + 1, end - i - 1);
    i = end;
    SDL_Event ev = {};
    if (name == "WheelUp" || name == "WheelDown") {
      ev.type = SDL_MOUSEWHEEL;
      ev.wheel.windowID = SDL_GetWindowID(window_);
      ev.wheel.y = name == "WheelUp" ? 1 : -1;
      SDL_PushEvent(&ev);
    } else if (name.rfind("Drag:", 0) == 0) {
      int dx = 0, dy = 0;
      std::sscanf(name.c_str() + 5, "%d,%d", &dx, &dy);
      ev.type = SDL_MOUSEBUTTONDOWN;
      ev.button.button = SDL_BUTTON_LEFT;
      SDL_PushEvent(&ev);
      ev = {};
      ev.type = SDL_MOUSEMOTION;
      ev.motion.state = SDL_BUTTON_LMASK;
      ev.motion.xrel = dx;
      ev.motion.yrel = dy;
      SDL_PushEvent(&ev);
      ev = {};
      ev.type = SDL_MOUSEBUTTONUP;
      ev.button.button = SDL_BUTTON_LEFT;
      SDL_PushEvent(&ev);
    } else {
      const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
      if (k != SDLK_UNKNOWN) push_key(k);
    }
  }
}

int Viewer::run() {
  start_layout(wanted());
  const bool automatic = opt_.exitAfterDraw || !opt_.screenshot.empty() || opt_.report;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!quit_) {
    SDL_Event ev;
    // The events after a page's key are for the next drawing: they wait until it is shown.
    if (pageStep_) {
      SDL_Delay(1);
    } else if (SDL_WaitEventTimeout(&ev, 10)) {
      do handle(ev);
      while (!pageStep_ && SDL_PollEvent(&ev));
    }
    read_notifications();
    if (drawing_ && workerDone_) {
      finish_layout();
      if (!scripted_ && automatic) script_step();
    }
    if (drawing_) continue;  // the worker has the object
    const View want = wanted();
    if (want.winW > 0 && want.winH > 0 && !(want == shownView_)) {
      start_layout(want);
    } else if (saveRequested_) {
      save();
    } else if (pageStep_) {
      turn_page();
    } else if (automatic && scripted_ && !scriptDone_ && !awaitResize_ && !busy_ &&
               SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0) {
      // Reported once the object has said it is no longer busy: its notifications may come
      // after the layout's end, and the title shows them.
      if (opt_.report) {
        std::printf("window %dx%d box %ld %ld %ld %ld zoom %.4g help %s\ntitle %s\n", shownView_.winW,
                    shownView_.winH, shownView_.left, shownView_.top, shownView_.width, shownView_.height, zoom_,
                    help_ ? "on" : "off", titleShown_.c_str());
        std::fflush(stdout);
      }
      if (!opt_.screenshot.empty()) present(true);
      if (opt_.exitAfterDraw) break;
      scriptDone_ = true;  // a report and a screenshot once; the window stays open
    } else if (automatic && !scriptDone_ && std::chrono::steady_clock::now() > deadline) {
      return fail("the window did not reach the scripted state in time");
    }
  }
  return exitStatus_;
}

}  // namespace

std::string viewer_keys() {
  std::string text;
  for (const auto &line : kHelp) {
    std::string keys = line.keys;
    keys.resize(std::max<size_t>(keys.size() + 2, 22), ' ');
    text += "  " + keys + line.what + "\n";
  }
  return text;
}

std::vector<std::string> drawings_beside(const std::string &file, size_t &index) {
  index = 0;
  struct stat st;
  if (file == "-" || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {file};
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  const std::string own = file.substr(folder.size());
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {file};
  auto is_drawing = [](const std::string &name) {
    const size_t dot = name.find_last_of('.');
    if (name[0] == '.' || dot == std::string::npos) return false;  // hidden files stay hidden
    std::string ext = name.substr(dot + 1);
    for (char &c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == "svg" || ext == "dr2d" || ext == "iff";
  };
  std::vector<std::string> names = {own};
  while (const struct dirent *e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == own || !is_drawing(name)) continue;
    struct stat entry;
    if (stat((folder + name).c_str(), &entry) == 0 && S_ISREG(entry.st_mode)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  std::vector<std::string> files;
  for (const std::string &name : names) {
    if (name == own) index = files.size();
    // FILE itself as it was named, so that messages name it as the user did.
    files.push_back(name == own ? file : folder + name);
  }
  return files;
}

int run_viewer(const ViewerOptions &opt) {
  std::vector<Page> pages;
  size_t index = 0;
  if (opt.files.size() == 1) {
    for (std::string &file : drawings_beside(opt.files[0], index)) pages.push_back({file, file == opt.files[0]});
  } else {
    for (const std::string &file : opt.files) pages.push_back({file, true});
  }
  std::string error;
  Session s;
  if (!s.open(error)) return fail(error);
  // The first of the files named that opens; those that do not are reported. A single
  // file that cannot be opened is an error before any window.
  int status = 0;
  std::unique_ptr<Shown> shown;
  for (; index < pages.size(); index++) {
    if (!pages[index].named) continue;
    shown = std::make_unique<Shown>(s);
    if ((shown->o = open_input(s, shown->in, pages[index].file, error))) break;
    fail(error);
    status = 1;
    shown.reset();
  }
  if (!shown) return 1;

  long nominalW, nominalH;
  nominal_size(s, shown->o, nominalW, nominalH);
  long width = opt.width, height = opt.height;
  if (width <= 0 || height <= 0) {
    // The drawing's own size, made smaller to fit the screen when the window opens.
    const bool usable = nominalW > 0 && nominalH > 0 && nominalW <= 32767 && nominalH <= 32767;
    width = usable ? std::max(16L, nominalW) : 640;
    height = usable ? std::max(16L, nominalH) : 480;
  }
  Viewer v(s, std::move(pages), index, std::move(shown), opt);
  if (!v.open(width, height, error)) return fail(error);
  const int ran = v.run();
  return ran ? ran : status;
}
