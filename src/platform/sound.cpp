/*
 * Plays short .wav files through one QSoundEffect kept for the program's life. PlaySound goes
 * through whichever Sound has been installed, with WavSound named as the fallback.
 */
#include "platform/sound.h"
#include "platform/service.h"

#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace lm {

void WavSound::play(const QString& path)
{
    const QFileInfo file(path);
    // A path that is not an existing file ending in .wav, in any letter case, plays nothing.
    if (!file.isFile() || file.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0)
        return;
    // One effect kept for the program's life: it must outlive the playing.
    static QPointer<QSoundEffect> effect;
    if (!effect)
        effect = new QSoundEffect;
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    // The source is set only when it differs, so the same file played again is not reloaded.
    if (effect->source() != url)
        effect->setSource(url);
    effect->play();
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
