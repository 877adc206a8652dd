#pragma once
// A device that takes `room` bytes and then reports a full disk, as a file does when the disk
// fills up during a ride.

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <memory>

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

// A file on the disk that holds `room` more bytes, which the test may give more of. As a file
// does on a disk that fills up midway, a write first takes the bytes that fit and says so only by
// its count; the next one fails with the reason.
class FillingFile : public QFile {
  public:
    FillingFile(const QString& path, std::shared_ptr<qint64> room)
        : QFile(path), room_(std::move(room)) {}

  protected:
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 fits = std::min(size, *room_);
        if (fits <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 written = QFile::writeData(data, fits);
        if (written > 0) *room_ -= written;
        return written;
    }

  private:
    std::shared_ptr<qint64> room_;
};

}  // namespace fenrola::testing
