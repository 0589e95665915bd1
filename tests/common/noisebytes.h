#pragma once
// Bytes no program wrote, the same on every run: what is left of a file a
// crash or a bad disk made noise of.

#include <QByteArray>
#include <QRandomGenerator>

namespace lmtest {

// `size` bytes of noise from a fixed seed: a file no program wrote.
inline QByteArray NoiseBytes(quint32 seed, int size)
{
    QRandomGenerator gen(seed);
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>(gen.bounded(256)));
    return bytes;
}

} // namespace lmtest
