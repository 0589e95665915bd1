#include "platform/sound.h"

#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace lm {

void WavSound::play(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0)
        return;
    // One effect kept for the program's life: it must outlive the playing.
    static QPointer<QSoundEffect> effect;
    if (!effect)
        effect = new QSoundEffect;
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (effect->source() != url)
        effect->setSource(url);
    effect->play();
}

namespace {
Sound* installedSound = nullptr;
}

Sound& sound()
{
    if (installedSound)
        return *installedSound;
    static WavSound real;
    return real;
}

void setSound(Sound* s)
{
    installedSound = s;
}

void PlaySound(const QString& path)
{
    sound().play(path);
}

} // namespace lm
