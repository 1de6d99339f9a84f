#include "ui/RecordPdf.h"

#include <QBuffer>
#include <QDateTime>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include "files/CalRecord.h"

namespace {

// Qt dates the file now; the same number of digits in its place keeps every offset of the file.
void StampCreationDate(QByteArray& pdf, const QByteArray& digits) {
    static const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    if (digits.size() == 14 && at >= 0 && pdf.mid(at + key.size() + 14, 2) == "Z)")
        pdf.replace(at + key.size(), 14, digits);
}

}  // namespace

QByteArray RecordPdf(const std::string& html, const QDateTime& created) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The print lays the page out within margins of its own (2 cm, with the
        // page number in the lower one): more would squeeze the check tables.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Vornel calibration record"));
        writer.setCreator(QStringLiteral("Vornel Calibration"));
        QTextDocument document;
        document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
        document.print(&writer);
    }  // the writer finishes the file when it goes
    buffer.close();
    if (created.isValid())
        StampCreationDate(bytes, created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1());
    return bytes;
}

namespace {

// "2027-01-04 11:45:00 +01:00" as the PDF's UTC date digits, "20270104104500"; "" when it is no such time.
QByteArray PdfDateDigits(const std::string& localTime) {
    const QString text = QString::fromStdString(localTime);
    if (text.size() != 26) return {};
    QDateTime when = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString offset = text.mid(20);
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = offset.mid(1, 2).toInt(&hoursOk);
    const int minutes = offset.mid(4, 2).toInt(&minutesOk);
    if (!when.isValid() || !hoursOk || !minutesOk || (offset[0] != u'+' && offset[0] != u'-')) return {};
    when.setOffsetFromUtc((offset[0] == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60));
    return when.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

}  // namespace

QByteArray RecordPdf(const CalRecordInfo& info) {
    QByteArray pdf = RecordPdf(CalRecordHtml(info));
    StampCreationDate(pdf, PdfDateDigits(info.createdAt));
    return pdf;
}
