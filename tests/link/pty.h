#pragma once
// A pseudo-terminal that stands in for a serial adapter in the tests of the real port.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace fenrola::testing {

class Pty {
  public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        char name[256];
        if (ptsname_r(master_, name, sizeof name) == 0) slave_ = name;
    }
    ~Pty() { HangUp(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& slave() const { return slave_; }
    int master() const { return master_; }
    // The far end goes away, as when an adapter is pulled.
    void HangUp() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace fenrola::testing
