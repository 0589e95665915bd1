#pragma once
// Builds long texts without copying the whole text at every addition: the
// characters (16-bit code units) sit in a buffer that grows in steps, and one
// text is made of them on request. Sizes are counted in bytes, two a character.
#include <QString>
#include <vector>

class CStringBuilder {
public:
    // The error number of an argument out of range (the object-error base + 512).
    static constexpr int kRangeError = -2147220992; // 0x80040200

    CStringBuilder();

    // Back to the state of a new instance: growth step and capacity 2048
    // bytes, no text.
    void Initialize();

    // Growth step in bytes. A value above 0 is taken (an odd one raised by
    // one); others are ignored.
    int BufferBump() const { return bump_; }
    void setBufferBump(int bytes);

    // Buffer size in bytes. A value below 1 is ignored; others are rounded up
    // to a whole number of growth steps. A capacity below the text's size
    // cuts the text.
    int Capacity() const { return capacity_; }
    void setCapacity(int bytes);
    // Grows the capacity to at least `bytes`; returns the capacity.
    int EnsureCapacity(int bytes);

    // Length in characters. Setting a length of 0 or more cuts or extends
    // the text (new characters are zero); a negative value is ignored.
    int Length() const { return used_ / 2; }
    void setLength(int chars);

    CStringBuilder& Append(const QString& text);
    // Inserts before character `startIndex` (0-based); raises kRangeError
    // when it lies outside 0..Length().
    CStringBuilder& Insert(int startIndex, const QString& text);
    // Removes `length` characters from `startIndex`; raises kRangeError when
    // the span does not lie within the text.
    CStringBuilder& Remove(int startIndex, int length);

    QString ToString() const;

    // The character at `position` (0-based); raises kRangeError outside the text.
    QChar Chars(int position) const;
    // Sets the character at `position` to the first character of `text`.
    void setChars(int position, const QString& text);
    void setChars(int position, QChar ch);

private:
    // Room for `text` after what is held (error 7 past the buffer's limit); its size in bytes.
    int makeRoomFor(const QString& text);
    void resizeBuffers(int bytes);
    [[noreturn]] static void rangeError(const char* member, const char* description);

    int bump_ = 2048;
    int used_ = 0;     // bytes
    int capacity_ = 0; // bytes
    std::vector<char> main_;
    std::vector<char> spare_; // the second buffer, used while inserting
};
