// Preloaded (LD_PRELOAD) into every test and into every process a test starts, the program under
// test included: a connection to an address outside loopback, or the look-up of a host name other
// than localhost, ends the process at once with exit status 86 and a line on standard error. The
// program's built-in defaults name a server on the LAN and the maker's site by its host name, so a
// test that forgets to point either at loopback fails here instead of reaching the network.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kRefusedExitCode = 86;

bool isLoopback(const sockaddr *address, socklen_t length)
{
    if (address == nullptr || length < sizeof(sa_family_t))
        return true;
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        const in6_addr &in6 = reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&in6))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&in6) && in6.s6_addr[12] == 127;
    }
    // Local sockets (D-Bus, X), netlink and the like never leave the machine.
    return address->sa_family != AF_INET && address->sa_family != AF_INET6;
}

bool endsWith(const char *text, const char *suffix)
{
    const std::size_t textLength = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    return textLength >= suffixLength && strcasecmp(text + textLength - suffixLength, suffix) == 0;
}

// A numeric address is no look-up (the connection decides); localhost is answered from /etc/hosts.
bool isLocalName(const char *name)
{
    if (name == nullptr)
        return true;
    in_addr v4;
    in6_addr v6;
    if (inet_pton(AF_INET, name, &v4) == 1 || inet_pton(AF_INET6, name, &v6) == 1)
        return true;
    return strcasecmp(name, "localhost") == 0 || strcasecmp(name, "localhost.") == 0 ||
           endsWith(name, ".localhost") || endsWith(name, ".localhost.");
}

std::string describe(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    unsigned port = 0;
    if (address->sa_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    return std::string(text) + ':' + std::to_string(port);
}

[[noreturn]] void refuse(const char *what, const std::string &target)
{
    char program[256] = "?";
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    program[length > 0 ? length : 1] = '\0';
    char line[768];
    const int size = std::snprintf(
        line, sizeof line, "loopback guard: %s %s refused in %s: tests reach only 127.0.0.0/8 and ::1\n",
        what, target.c_str(), program);
    if (size > 0)
        (void)!write(STDERR_FILENO, line,
                     std::size_t(size) < sizeof line ? std::size_t(size) : sizeof line - 1);
    _exit(kRefusedExitCode);
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// Lets a test make sure the guard is in place before it relies on it.
__attribute__((visibility("default"))) int nx_loopback_guard_active = 1;

__attribute__((visibility("default"))) int connect(int socket, const sockaddr *address, socklen_t length)
{
    using Connect = int (*)(int, const sockaddr *, socklen_t);
    static const Connect real = next<Connect>("connect");
    if (!isLoopback(address, length))
        refuse("connection to", describe(address));
    return real(socket, address, length);
}

__attribute__((visibility("default"))) int getaddrinfo(const char *node, const char *service,
                                                       const addrinfo *hints, addrinfo **result)
{
    using GetAddrInfo = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const GetAddrInfo real = next<GetAddrInfo>("getaddrinfo");
    if (!isLocalName(node))
        refuse("look-up of", node);
    return real(node, service, hints, result);
}

__attribute__((visibility("default"))) hostent *gethostbyname(const char *name)
{
    using GetHostByName = hostent *(*)(const char *);
    static const GetHostByName real = next<GetHostByName>("gethostbyname");
    if (!isLocalName(name))
        refuse("look-up of", name);
    return real(name);
}

__attribute__((visibility("default"))) hostent *gethostbyname2(const char *name, int family)
{
    using GetHostByName2 = hostent *(*)(const char *, int);
    static const GetHostByName2 real = next<GetHostByName2>("gethostbyname2");
    if (!isLocalName(name))
        refuse("look-up of", name);
    return real(name, family);
}

} // extern "C"
