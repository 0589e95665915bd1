// frmWSticker's feature lines of the sticker being printed.
#include "inventory/equipfeatures.h"

namespace inventory {
namespace {

// The mark that opens each feature, comment, EPA and price line of lstPrint. The tables written to
// WSOpt and WSStd never carry it.
const QString kMark = QChar(0xA4) + QStringLiteral(" ");
// The text of the blank rows that pad a table to kStickerLines rows.
const QString kFiller = QStringLiteral("     ");

} // namespace

// Returns the screen's list of lines and the two feature tables. A box's caption goes to lstPrint
// as written and to the table upper-cased. Extra texts are copied as typed to both.
StickerLines FeatureLines(const StickerBoxes& b)
{
    StickerLines out;
    const auto list = [&](const char* heading, const std::array<bool, kEquipSlots>& ticks, const SlotTexts& captions,
                          const std::array<QString, 10>& extras, QStringList& table) {
        out.lstPrint << QLatin1String(heading);
        // Ticked boxes are taken in slot order, and only while the table has room. Once a table
        // holds kStickerLines lines, later boxes and every extra text are dropped from the list as
        // well as from the table.
        for (int i = 0; i < kEquipSlots && table.size() < kStickerLines; ++i) {
            if (!ticks[size_t(i)])
                continue;
            out.lstPrint << kMark + captions[size_t(i)];
            table << captions[size_t(i)].toUpper();
        }
        // Extra texts print as typed, after the boxes, while room is left.
        for (const QString& t : extras) {
            if (table.size() >= kStickerLines)
                break;
            // Extra texts that FilledText rejects take no row and add no line to the list.
            if (!FilledText(t))
                continue;
            out.lstPrint << kMark + t;
            table << t;
        }
    };
    list("--------OPTIONAL FEATURES------------", b.SSCheck1, b.captions.optional, b.txtOpt, out.optional);
    list("--------STANDARD FEATURES------------", b.SSCheck2, b.captions.standard, b.txtStd, out.standard);
    // Only a table with at least one line is padded. Example: with 3 optional lines, filler rows
    // are added until it holds kStickerLines, while an empty standard table stays empty and no
    // rows are inserted for it.
    for (QStringList* table : {&out.optional, &out.standard})
        while (!table->isEmpty() && table->size() < kStickerLines)
            *table << kFiller;
    // The comment, EPA and pricing lines appear only in lstPrint. The pricing line shows txtSell
    // when showPrice is set and txtAsk otherwise.
    out.lstPrint << QStringLiteral("--------COMMENT------------") << kMark + b.txtComments
                 << QStringLiteral("--------EPA ESTIMATES------------")
                 << QChar(0xA4) + QStringLiteral(" City = ") + b.txtCity
                 << QChar(0xA4) + QStringLiteral(" Hwy = ") + b.txtHwy << QStringLiteral("--------PRICING------------")
                 << kMark + (b.showPrice ? b.txtSell : b.txtAsk);
    return out;
}

// Rewrites this stock number's rows of WSOpt and WSStd from the boxes and returns the lines for
// lstPrint.
QStringList BuildList(lm::Database& sys, const QVariant& company, const StickerBoxes& boxes)
{
    const StickerLines lines = FeatureLines(boxes);
    // Only this company's lines of this stock number: another workstation's
    // sticker being built at the same time keeps its own.
    lm::Transaction t(sys);
    // Each table has its old rows deleted before its new ones are inserted. Without the delete, a
    // second build would double the features.
    for (const auto& [table, features] : {std::pair{QStringLiteral("[WSOpt]"), &lines.optional},
                                          std::pair{QStringLiteral("[WSStd]"), &lines.standard}}) {
        sys.execute(QStringLiteral("Delete From %1 Where [Co_ID] = ? And [Stock#] = ?").arg(table),
                    {company, boxes.stock});
        for (const QString& f : *features)
            sys.execute(QStringLiteral("Insert Into %1 ([Co_ID], [Stock#], [Feature]) Values (?, ?, ?)").arg(table),
                        {company, boxes.stock, f});
    }
    // The commit comes only after both tables are rewritten, so neither table is committed on its
    // own.
    t.commit();
    return lines.lstPrint;
}

} // namespace inventory
