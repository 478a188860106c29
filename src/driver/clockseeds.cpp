/*
 * Binds a local socket to a name made from the user id and both seeds, and takes the kernel's
 * refusal of a name in use as the sign that the seeds are held.
 */
#include "driver/clockseeds.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace rb {

bool seedsTakenElsewhere(int seed1, int seed2) {
#ifdef __linux__
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const std::string name = "rangeboot-clock-seeds-" + std::to_string(::getuid()) + "-" +
                           std::to_string(seed1) + "-" + std::to_string(seed2);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // A leading NUL puts the name in the abstract namespace.
  std::memcpy(a.sun_path + 1, name.data(), name.size());
  // The length ends with the name, because in an abstract name trailing NUL bytes would count too.
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0) return false;  // kept open
  // errno is read before close can change it; other failures count as not taken.
  const bool taken = errno == EADDRINUSE;
  ::close(fd);
  return taken;
#else
  (void)seed1;
  (void)seed2;
  return false;
#endif
}

}  // namespace rb
