// A small program for the end-to-end tests of clockrun. Each argument is an
// action, done in order; anything else is ignored (it is still printed by
// "args").
//   args          print every argument, the name as run first, as "[word]"
//   env:NAME      print "NAME=value" or "NAME unset"
//   err:TEXT      write TEXT and a line feed to standard error
//   errbytes:N    write N bytes "e" to standard error
//   sleep:S       sleep S seconds and print the seconds really slept as "slept S"
//   touch:FILE    create FILE
//   ignoreint     ignore the terminal interrupt from now on
//   ignore:SIG    ignore the signal SIG from now on
//   signals       print the ignored and the blocked signals by number, as
//                 "ignored 13 17" and "blocked 10" (each list may be empty)
//   exit:N        end with status N
//   kill:SIG      end by the signal SIG
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

void put(int handle, const std::string& text) {
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const ssize_t n = write(handle, data, size);
    if (n <= 0)
      return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool starts(const char* word, const char* prefix, const char** rest) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(word, prefix, n) != 0)
    return false;
  *rest = word + n;
  return true;
}

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* rest = nullptr;
    if (std::strcmp(argv[i], "args") == 0) {
      for (int j = 0; j < argc; ++j)
        put(1, std::string("[") + argv[j] + "]\n");
    } else if (starts(argv[i], "env:", &rest)) {
      const char* value = std::getenv(rest);
      put(1, value ? std::string(rest) + "=" + value + "\n" : std::string(rest) + " unset\n");
    } else if (starts(argv[i], "err:", &rest)) {
      put(2, std::string(rest) + "\n");
    } else if (starts(argv[i], "errbytes:", &rest)) {
      long left = std::atol(rest);
      const std::string block(65536, 'e');
      while (left > 0) {
        const long part = left < 65536 ? left : 65536;
        put(2, block.substr(0, static_cast<std::size_t>(part)));
        left -= part;
      }
    } else if (starts(argv[i], "sleep:", &rest)) {
      const double seconds = std::atof(rest);
      const double begin = now();
      timespec wait{};
      wait.tv_sec = static_cast<time_t>(seconds);
      wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
      while (nanosleep(&wait, &wait) != 0) {
      }
      char text[64];
      std::snprintf(text, sizeof text, "slept %.6f\n", now() - begin);
      put(1, text);
    } else if (starts(argv[i], "touch:", &rest)) {
      const int handle = open(rest, O_WRONLY | O_CREAT, 0666);
      if (handle >= 0)
        close(handle);
    } else if (std::strcmp(argv[i], "signals") == 0) {
      sigset_t blocked;
      sigprocmask(SIG_SETMASK, nullptr, &blocked);
      std::string ignored_line = "ignored";
      std::string blocked_line = "blocked";
      for (int sig = 1; sig < 32; ++sig) {
        struct sigaction action {};
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
          ignored_line += " " + std::to_string(sig);
        if (sigismember(&blocked, sig) == 1)
          blocked_line += " " + std::to_string(sig);
      }
      put(1, ignored_line + "\n" + blocked_line + "\n");
    } else if (std::strcmp(argv[i], "ignoreint") == 0) {
      std::signal(SIGINT, SIG_IGN);
    } else if (starts(argv[i], "ignore:", &rest)) {
      std::signal(std::atoi(rest), SIG_IGN);
    } else if (starts(argv[i], "exit:", &rest)) {
      return std::atoi(rest);
    } else if (starts(argv[i], "kill:", &rest)) {
      const int sig = std::atoi(rest);
      std::signal(sig, SIG_DFL);
      raise(sig);
    }
  }
  return 0;
}
