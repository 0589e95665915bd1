#include "platform/sound.h"
#include "platform/service.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace lm {

namespace {
// Sounds that wait beyond this are dropped: a player that never tells its
// end must not make the list grow without bound.
constexpr int kMaxWaiting = 8;
} // namespace

void WavSound::play(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0)
        return;
    if (playing_) {
        if (waiting_.size() < kMaxWaiting)
            waiting_ << file.absoluteFilePath();
        return;
    }
    playing_ = true;
    start(file.absoluteFilePath());
}

void WavSound::ended()
{
    if (waiting_.isEmpty()) {
        playing_ = false;
        return;
    }
    start(waiting_.takeFirst());
}

void WavSound::start(const QString& path)
{
    if (!effect_) {
        effect_ = new QSoundEffect;
        QObject::connect(effect_, &QSoundEffect::playingChanged, effect_, [this] {
            if (!effect_->isPlaying())
                ended();
        });
        QObject::connect(effect_, &QSoundEffect::statusChanged, effect_, [this] {
            if (effect_->status() == QSoundEffect::Error)
                ended();
        });
    }
    const QUrl url = QUrl::fromLocalFile(path);
    if (effect_->source() != url)
        effect_->setSource(url);
    effect_->play();
}

Sound& sound()
{
    return installedOr<Sound, WavSound>();
}

void setSound(Sound* s)
{
    installService(s);
}

void PlaySound(const QString& path)
{
    sound().play(path);
}

} // namespace lm
