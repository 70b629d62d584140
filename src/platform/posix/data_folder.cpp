#include "platform/posix/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pet::posix {

namespace {
constexpr const char* kLockName = ".deskpet.lock";
}

DataFolder::~DataFolder() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::optional<std::string> DataFolder::enter() {
  std::error_code ec;
  std::filesystem::create_directories(path_, ec);
  if (ec) return ec.message();
  if (::chdir(path_.c_str()) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

DataFolder::Lock DataFolder::lock(std::string* why) {
  // Not through a link, and not waiting on a FIFO.
  const int fd = ::open(kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    *why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return Lock::Unusable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    ::close(fd);
    *why = "it is not a plain file of its own";
    return Lock::Unusable;
  }
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EAGAIN || e == EACCES) return Lock::Held;
    *why = std::strerror(e);
    return Lock::Unusable;
  }
  // A Windows program that ran here left its tray window's handle: it names
  // nothing now, or another program's window.
  (void)::ftruncate(fd, 0);
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = fd;
  return Lock::Taken;
}

FolderCheck DataFolder::keep(std::string* error) {
  if (!lost_.empty()) {
    *error = lost_;
    return FolderCheck::Failed;
  }
  struct stat here {
  }, there{};
  if (::stat(".", &here) == 0 && ::stat(path_.c_str(), &there) == 0 &&
      here.st_dev == there.st_dev && here.st_ino == there.st_ino)
    return FolderCheck::Same;
  if (auto e = enter()) {
    *error = *e;
    return FolderCheck::Failed;
  }
  std::string why;
  const FolderCheck check = afterRemaking(lock(&why));
  // Without the lock another instance may take the folder: none is written.
  if (check == FolderCheck::Failed) lost_ = *error = std::string(kLockName) + ": " + why;
  return check;
}

}  // namespace pet::posix
