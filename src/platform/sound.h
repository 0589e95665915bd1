#pragma once
// Short sounds (the confirmation after a save). A missing file plays nothing.
#include <QString>
#include <QStringList>

namespace lm {

class Sound {
public:
    virtual ~Sound() = default;
    virtual void play(const QString& path) = 0;
};

// The real one: QSoundEffect for .wav files.
class WavSound : public Sound {
public:
    void play(const QString& path) override;
};

// The fake: records the paths asked for.
class RecordingSound : public Sound {
public:
    void play(const QString& path) override { played_ << path; }
    const QStringList& played() const { return played_; }

private:
    QStringList played_;
};

void PlaySound(const QString& path);

Sound& sound();
void setSound(Sound* s); // not owned; nullptr restores the real one

} // namespace lm
