#pragma once
// A device that takes `room` bytes and then reports a full disk, as a file does when the disk
// fills up during a ride.

#include <QIODevice>

namespace fenrola::testing {

class FillingDevice : public QIODevice {
  public:
    explicit FillingDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        if (size > room_) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        room_ -= size;
        return size;
    }

  private:
    qint64 room_;
};

}  // namespace fenrola::testing
