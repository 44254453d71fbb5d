// Writing a file whose name came from outside (an archive header) into a
// directory of our own: the directory is opened without following a link,
// the name is one component, and the file must not exist yet, so neither a
// link planted under that name nor one in place of the directory can send
// the bytes anywhere else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"

int DosWriteNewFile(const std::string& directory, const std::string& name, const void* data,
                    size_t count) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return 1;
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return 1;
  const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int status = fd < 0 ? 1 : 0;
  const char* p = static_cast<const char*>(data);
  size_t left = fd < 0 ? 0 : count;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      status = 1;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  if (fd >= 0 && close(fd) != 0) status = 1;
  // A file that could not be written whole is not left looking like one.
  if (fd >= 0 && status != 0) unlinkat(dir, name.c_str(), 0);
  close(dir);
  return status;
}
