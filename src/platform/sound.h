#pragma once
// Short sounds (the confirmation after a save). A missing file plays nothing.
#include <QString>
#include <QStringList>

class QSoundEffect;

namespace lm {

class Sound {
public:
    virtual ~Sound() = default;
    virtual void play(const QString& path) = 0;
};

// The real one: QSoundEffect for .wav files. A sound asked for while another
// plays waits for its end, so two plays in a row are heard twice in full.
class WavSound : public Sound {
public:
    void play(const QString& path) override;

protected:
    // Starts one file; the player calls ended() when it has finished (or
    // could not play it).
    virtual void start(const QString& path);
    void ended();

private:
    QStringList waiting_;
    bool playing_ = false;
    // Kept for the program's life once made: it must outlive the playing.
    QSoundEffect* effect_ = nullptr;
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
