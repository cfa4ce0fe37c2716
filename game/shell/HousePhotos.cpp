#include "game/shell/HousePhotos.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "engine/app/log.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace fs = std::filesystem;

namespace game {

void (*HousePhotos::WriteStep)(const char*) = nullptr;
bool HousePhotos::AlwaysInBackground = false;

namespace {

constexpr const char* kFolder = "houses";
constexpr const char* kPrefix = "photo-";
constexpr const char* kAside = ".writing";

const char* KindName(HousePhotos::Kind k) { return k == HousePhotos::Kind::House ? "house" : "room"; }

// The widest number a name holds: 12 digits.
constexpr int kDigits = 12;
constexpr long long kMaxNumber = 999'999'999'999;

// "photo-000017-house.png": the number and the kind; false for any other name.
bool ParseName(const std::string& name, long long& number, HousePhotos::Kind& kind) {
  const std::string prefix = kPrefix;
  if (name.rfind(prefix, 0) != 0) return false;
  size_t p = prefix.size(), q = p;
  while (q < name.size() && q - p < kDigits && name[q] >= '0' && name[q] <= '9') ++q;
  if (q == p || q >= name.size() || name[q] != '-') return false;
  const std::string rest = name.substr(q + 1);
  if (rest == "house.png") kind = HousePhotos::Kind::House;
  else if (rest == "room.png") kind = HousePhotos::Kind::Room;
  else return false;
  number = std::stoll(name.substr(p, q - p));
  return true;
}

// Every named picture in the folder, oldest first.
std::vector<HousePhotos::Entry> AllNamed(const std::string& folder) {
  std::vector<HousePhotos::Entry> out;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return out;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    HousePhotos::Entry en;
    if (!ParseName(it->path().filename().string(), en.number, en.kind)) continue;
    en.file = it->path().string();
    out.push_back(std::move(en));
  }
  // Two of one number (a copy named by hand) keep one order on every run.
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.number != b.number ? a.number < b.number : a.file < b.file; });
  return out;
}

// The newest number is the widest a name holds (a file named by hand or by another program): the
// next picture's name would hold no number, be invisible, and be written over by every one after
// it. The pictures are numbered again from 1 in their order instead, oldest first; each rename
// keeps the order, so a kill part way through changes nothing that is shown.
bool Renumber(const std::string& folder, std::vector<HousePhotos::Entry>& all) {
  long long last = 0;
  for (HousePhotos::Entry& en : all) {
    long long n = last + 1;
    std::string target = (fs::path(folder) / HousePhotos::FileName(en.kind, n)).string();
    std::error_code ec;
    while (target != en.file && fs::exists(fs::symlink_status(target, ec)))  // a copy's name: never overwritten
      target = (fs::path(folder) / HousePhotos::FileName(en.kind, ++n)).string();
    if (target != en.file) {
      fs::rename(en.file, target, ec);
      if (ec) {
        hh::log::error("photos: cannot number " + en.file + " again: " + ec.message());
        return false;
      }
      en.file = target;
    }
    en.number = last = n;
  }
  hh::log::info("photos: the pictures in " + folder + " were numbered again from 1");
  return true;
}

// Written completely, flushed to the disk, then renamed over the final name; nothing is left
// aside on a failure.
bool WriteWhole(const std::string& file, const std::vector<uint8_t>& bytes, std::string& err) {
  const std::string aside = file + kAside;
  int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? std::strerror(errno) : "nothing written";
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) {
    err = std::strerror(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    err = std::strerror(errno);
    ok = false;
  }
  if (ok && HousePhotos::WriteStep) HousePhotos::WriteStep("aside");
  if (ok && std::rename(aside.c_str(), file.c_str()) != 0) {
    err = std::strerror(errno);
    ok = false;
  }
  std::error_code ec;
  if (!ok) {
    fs::remove(aside, ec);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int dfd = ::open(fs::path(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Files reported as unreadable in this run, so each is one line however often the screen looks.
std::set<std::string>& Reported() {
  static std::set<std::string> s;
  return s;
}

}  // namespace

std::string HousePhotos::Folder(const hh::Engine& e) {
  if (e.data_dir().empty()) return "";
  return (fs::path(e.data_dir()) / kFolder).string();
}

const hh::Object* HousePhotos::CanvasOf(const hh::Object* o) {
  const hh::Object* found = nullptr;
  for (; o; o = o->parent())
    if (o->get_component<hh::Canvas>()) found = o;
  return found;
}

std::string HousePhotos::FileName(Kind kind, long long number) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%06lld-%s.png", kPrefix, number, KindName(kind));
  return buf;
}

std::vector<HousePhotos::Entry> HousePhotos::List(const std::string& folder) {
  Settle();
  std::vector<Entry> all = AllNamed(folder);
  std::vector<Entry> out;
  int houses = 0, rooms = 0;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    int& n = it->kind == Kind::House ? houses : rooms;
    if (n < kKept) {
      ++n;
      out.push_back(*it);
    }
  }
  std::reverse(out.begin(), out.end());
  return out;
}

namespace {

// The half of taking a picture that takes time: drawing the copied scene, encoding it and keeping
// it as the newest of its kind. Safe on any thread: it touches nothing of the engine.
bool Keep(const std::string& folder, HousePhotos::Kind kind, const hh::DrawList& list, const std::string& font,
          hh::PictureBackend& backend) {
  hh::Picture pic;
  std::vector<uint8_t> png;
  if (!backend.draw(list, font, pic) || !pic.valid() || !backend.encode_png(pic, png)) {
    hh::log::error("photos: the picture of the " + std::string(KindName(kind)) + " could not be drawn");
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    hh::log::error("photos: cannot keep the picture of the " + std::string(KindName(kind)) + ": its folder " + folder +
                   " cannot be made" + (ec ? ": " + ec.message() : std::string()));
    return false;
  }
  // Left aside by a write that was cut short: never part of the set.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().ends_with(kAside)) fs::remove(it->path(), ec);
  std::vector<HousePhotos::Entry> all = AllNamed(folder);
  if (!all.empty() && all.back().number >= kMaxNumber && !Renumber(folder, all)) {
    hh::log::error("photos: the picture of the " + std::string(KindName(kind)) + " was not kept");
    return false;
  }
  const long long number = (all.empty() ? 0 : all.back().number) + 1;
  const std::string file = (fs::path(folder) / HousePhotos::FileName(kind, number)).string();
  std::string err;
  if (!WriteWhole(file, png, err)) {
    hh::log::error("photos: cannot keep " + file + ": " + err);
    return false;
  }
  hh::log::info("photos: kept " + file);
  if (HousePhotos::WriteStep) HousePhotos::WriteStep("renamed");
  // The oldest beyond the set go.
  all.push_back({file, kind, number});
  int seen = 0;
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->kind == kind && ++seen > HousePhotos::kKept) fs::remove(it->file, ec);
  return true;
}

// A picture waiting to be kept: the scene as it stood, with copies of its sprites, so that it
// depends on nothing that a scene change or the end of the game takes away.
struct Job {
  std::string folder;
  HousePhotos::Kind kind = HousePhotos::Kind::House;
  hh::DrawList list;
  std::deque<hh::Sprite> sprites;
  std::string font;
  std::shared_ptr<hh::PictureBackend> backend;

  void own_sprites() {
    std::unordered_map<hh::SpriteRef, const hh::Sprite*> copies;
    for (hh::DrawItem& it : list.items) {
      if (!it.sprite) continue;
      auto [at, fresh] = copies.try_emplace(it.sprite, nullptr);
      if (fresh) at->second = &sprites.emplace_back(*it.sprite);
      it.sprite = at->second;
    }
  }
};

// Keeps pictures one after another on its own thread, in the order they were taken.
class Keeper {
 public:
  ~Keeper() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();  // what was taken is still kept
  }
  void post(Job j) {
    std::lock_guard<std::mutex> l(m_);
    jobs_.push_back(std::move(j));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    cv_.notify_all();
  }
  void settle() {
    std::unique_lock<std::mutex> l(m_);
    idle_.wait(l, [&] { return jobs_.empty() && !busy_; });
  }

 private:
  void run() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      cv_.wait(l, [&] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, with nothing left to keep
      Job j = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      l.unlock();
      Keep(j.folder, j.kind, j.list, j.font, *j.backend);
      j = Job{};
      l.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }
  std::mutex m_;
  std::condition_variable cv_, idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// What a kept picture's PNG header says, checked before anything is decoded: the game writes
// pictures kMaxWidth wide and of the screen's shape, so nothing of ours is larger than
// 2 x kMaxWidth on a side. Empty when the header is one of ours, else what it is.
std::string HeaderProblem(const std::vector<uint8_t>& b) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return "it is not a PNG picture";
  if (b.size() < 8 + 8 + 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return "it is not a whole picture";
  auto u32 = [&](size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | uint32_t{b[at + 3]};
  };
  const uint32_t w = u32(16), h = u32(20);
  constexpr uint32_t kSide = 2 * HousePhotos::kMaxWidth;
  if (w == 0 || h == 0) return "it is a picture of no pixels";
  if (w > kSide || h > kSide)
    return "it is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, larger than the game's pictures (" +
           std::to_string(kSide) + " x " + std::to_string(kSide) + " at most)";
  return "";
}

Keeper& Background() {
  static Keeper k;
  return k;
}

}  // namespace

void HousePhotos::Settle() { Background().settle(); }

bool HousePhotos::Take(hh::Engine& e, Kind kind, const std::vector<const hh::Object*>& left_out) {
  const std::string folder = Folder(e);
  if (folder.empty()) return false;  // a run that keeps nothing keeps no pictures either
  hh::Renderer& r = e.renderer();
  if (!r.pictures()) {
    hh::log::warning("photos: no picture is kept: nothing here can draw offscreen");
    return false;
  }
  // The screen's shape at most kMaxWidth wide, so the picture is what the child saw, smaller.
  const hh::Camera* cam = e.main_camera();
  const float aspect = cam && cam->aspect > 0 ? cam->aspect : 16.0f / 9.0f;
  const int w = kMaxWidth, h = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) / aspect)));
  // What lies over every scene (the ads, the loading overlay) is not the child's work either.
  std::vector<const hh::Object*> hidden = left_out;
  for (const hh::Object* root : e.roots())
    if (root->kept_across_loads()) hidden.push_back(root);
  Job j;
  j.folder = folder;
  j.kind = kind;
  j.font = e.assets().font_file();
  j.backend = r.shared_pictures();
  r.build_without(j.list, w, h, hidden);
  if (!AlwaysInBackground && !e.platform()->wall_clock()) return Keep(j.folder, kind, j.list, j.font, *j.backend);
  j.own_sprites();
  Background().post(std::move(j));
  return true;
}

std::vector<hh::SpriteRef> HousePhotos::Load(hh::Engine& e, size_t most) {
  std::vector<hh::SpriteRef> out;
  hh::PictureBackend* backend = e.renderer().pictures();
  const std::vector<Entry> set = List(Folder(e));
  for (auto it = set.rbegin(); it != set.rend() && out.size() < most; ++it) {
    const Entry& en = *it;
    std::error_code ec;
    const uintmax_t size = fs::file_size(en.file, ec);
    auto skip = [&](const std::string& why) {
      if (Reported().insert(en.file).second) hh::log::warning("photos: skipped " + en.file + ": " + why);
    };
    if (ec) {
      skip("it cannot be read");
      continue;
    }
    if (size > kMaxFileBytes) {
      skip("it is too large to be one of ours");
      continue;
    }
    // A picture is read once per run: its name, size and time tell a file apart from another.
    const auto when = fs::last_write_time(en.file, ec).time_since_epoch().count();
    const std::string key = "photo:" + fs::path(en.file).filename().string() + ":" + std::to_string(size) + ":" +
                            std::to_string(static_cast<long long>(when));
    if (hh::SpriteRef s = e.assets().picture_sprite(key, nullptr)) {
      out.push_back(s);
      continue;
    }
    if (!backend) {
      skip("nothing here can read pictures");
      continue;
    }
    std::ifstream in(en.file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pic = std::make_shared<hh::Picture>();
    if (!in.good() && !in.eof()) {
      skip("it cannot be read");
      continue;
    }
    if (std::string problem = HeaderProblem(bytes); !problem.empty()) {
      skip(problem);
      continue;
    }
    if (!backend->decode_png(bytes, *pic) || pic->width > 2 * kMaxWidth || pic->height > 2 * kMaxWidth) {
      skip("it is not a whole picture");
      continue;
    }
    if (hh::SpriteRef s = e.assets().picture_sprite(key, std::move(pic))) out.push_back(s);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace game
