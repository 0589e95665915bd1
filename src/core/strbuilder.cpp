/*
 * Holds text as 16-bit code units in the byte vector main_, with used_ bytes filled out of
 * capacity_ bytes. Capacity grows through setCapacity in whole multiples of bump_, and
 * resizeBuffers keeps main_ and spare_ the same size. Append and Insert first call makeRoomFor,
 * which checks for overflow and grows the buffers; Insert builds its result in spare_ and swaps it
 * in. Character indexes are doubled into byte offsets throughout, and ToString copies the filled
 * part out.
 */
#include "core/strbuilder.h"

#include "platform/errorkit.h"

#include <climits>
#include <cstring>

namespace {
constexpr int kDefaultBump = 2048;
constexpr char kRangeText[] = "Argument(s) out of range.";
} // namespace

CStringBuilder::CStringBuilder()
{
    Initialize();
}

void CStringBuilder::Initialize()
{
    bump_ = kDefaultBump;
    used_ = 0;
    capacity_ = 0;
    main_.clear();
    spare_.clear();
    resizeBuffers(kDefaultBump);
}

void CStringBuilder::setBufferBump(int bytes)
{
    if (bytes <= 0)
        return;
    // An odd step becomes even, so every capacity, being a multiple of bump_, holds whole 2-byte
    // characters; 2047 becomes 2048.
    bump_ = bytes % 2 ? bytes + 1 : bytes;
}

void CStringBuilder::resizeBuffers(int bytes)
{
    // resize keeps the bytes already held, so the text survives growth.
    main_.resize(std::size_t(bytes), '\0');
    // The second buffer holds nothing between inserts.
    spare_.assign(std::size_t(bytes), '\0');
    capacity_ = bytes;
}

void CStringBuilder::setCapacity(int bytes)
{
    if (bytes < 1)
        return;
    // The sum is taken in 64 bits so bytes + bump_ cannot wrap. With bytes 5000 and bump 2048:
    // steps = 7047 / 2048 = 3, so rounded = 6144.
    const long long steps = (static_cast<long long>(bytes) + bump_ - 1) / bump_;
    const long long rounded = steps * bump_;
    if (rounded > INT_MAX)
        lm::Raise(7); // out of memory
    // When the buffer shrinks below the text, used_ is cut so later copies stay inside the
    // vectors.
    if (rounded < used_)
        used_ = int(rounded);
    resizeBuffers(int(rounded));
}

// Only grows; a request at or below the capacity changes nothing.
int CStringBuilder::EnsureCapacity(int bytes)
{
    if (capacity_ < bytes)
        setCapacity(bytes);
    return capacity_;
}

void CStringBuilder::setLength(int chars)
{
    if (chars < 0)
        return;
    const long long bytes = static_cast<long long>(chars) * 2;
    if (bytes > INT_MAX / 2)
        lm::Raise(7);
    if (bytes > capacity_)
        setCapacity(int(bytes));
    // Only bytes past the old end are zeroed; a shorter length just lowers used_.
    if (bytes > used_)
        std::memset(main_.data() + used_, 0, std::size_t(bytes - used_));
    used_ = int(bytes);
}

int CStringBuilder::makeRoomFor(const QString& text)
{
    // The byte count is worked out in 64 bits. With 3 characters and used_ 10, add is 6 and
    // capacity is ensured for 16 bytes.
    const long long add = static_cast<long long>(text.size()) * 2;
    if (used_ + add > INT_MAX)
        lm::Raise(7);
    EnsureCapacity(int(used_ + add));
    return int(add);
}

CStringBuilder& CStringBuilder::Append(const QString& text)
{
    if (text.isEmpty())
        return *this;
    const int add = makeRoomFor(text);
    std::memcpy(main_.data() + used_, text.utf16(), std::size_t(add));
    used_ += add;
    return *this;
}

CStringBuilder& CStringBuilder::Insert(int startIndex, const QString& text)
{
    // startIndex equal to Length() is allowed and appends. The check comes before the empty test,
    // so a bad index raises even for empty text.
    if (startIndex < 0 || startIndex > Length())
        rangeError(".Insert", kRangeText);
    if (text.isEmpty())
        return *this;
    const int add = makeRoomFor(text);
    const int head = startIndex * 2;
    // For "abcd" with "XY" at 1: head is 2 bytes, and spare_ gets "a", then "XY", then "bcd". The
    // swap makes it main_.
    std::memcpy(spare_.data(), main_.data(), std::size_t(head));
    std::memcpy(spare_.data() + head, text.utf16(), std::size_t(add));
    std::memcpy(spare_.data() + head + add, main_.data() + head, std::size_t(used_ - head));
    main_.swap(spare_);
    used_ += add;
    return *this;
}

CStringBuilder& CStringBuilder::Remove(int startIndex, int length)
{
    // The sum is taken in 64 bits so a large startIndex plus length cannot wrap past the check.
    if (startIndex < 0 || length < 0 || static_cast<long long>(startIndex) + length > Length())
        rangeError(".Remove", kRangeText);
    const int from = (startIndex + length) * 2;
    // The regions overlap, hence memmove. For "abcde", removing 2 at 1 gives from = 6, and 4 bytes
    // move from byte 6 to byte 2.
    std::memmove(main_.data() + startIndex * 2, main_.data() + from, std::size_t(used_ - from));
    used_ -= length * 2;
    return *this;
}

QString CStringBuilder::ToString() const
{
    if (used_ == 0)
        return QString();
    return QString(reinterpret_cast<const QChar*>(main_.data()), Length());
}

QChar CStringBuilder::Chars(int position) const
{
    if (position < 0 || position >= Length())
        rangeError(".Chars", "Tried reading character past end of buffer.");
    char16_t unit;
    std::memcpy(&unit, main_.data() + position * 2, 2);
    return QChar(unit);
}

void CStringBuilder::setChars(int position, QChar ch)
{
    if (position < 0 || position >= Length())
        rangeError(".Chars", "Tried assigning character past end of buffer.");
    const char16_t unit = ch.unicode();
    std::memcpy(main_.data() + position * 2, &unit, 2);
}

void CStringBuilder::setChars(int position, const QString& text)
{
    if (text.isEmpty())
        lm::Raise(5); // no character to take the code of
    setChars(position, text.at(0));
}

void CStringBuilder::rangeError(const char* member, const char* description)
{
    lm::Raise(kRangeError, QString::fromLatin1(description),
              QStringLiteral("CStringBuilder") + QString::fromLatin1(member));
}
