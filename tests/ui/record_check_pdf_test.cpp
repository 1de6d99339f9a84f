// The window's record PDF with both measured checks: the core's HTML laid out
// on A4, the check tables within the page with their headings whole, the
// failing rows marked, the numbers there as text.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "files/CalRecord.h"
#include "support/Poppler.h"
#include "support/SampleChecks.h"
#include "ui/RecordPdf.h"

namespace {

// A unit calibrated in one session: found with two points out, left within.
CalRecordInfo CheckedRecord() {
    CalRecordInfo info;
    info.asFound.params = CheckedTable();
    SetText(info.asFound.params.serial_no, "SN17");
    SetText(info.asFound.params.type, "G100");
    info.asFound.type = "G100";
    info.asFound.serialNo = "SN17";
    info.asFound.firmware = "Vornel 1.0.7";
    info.asFound.readAt = "2026-12-16 10:00:00 +01:00";
    // The as-left record starts as a copy of the as-found one, so serial number and type agree,
    // and then gets its own current for the second point.
    info.asLeft = info.asFound.params;
    info.asLeft.point_current[1] = 2561;
    info.asLeftSource = AsLeftSource::ReadBack;
    info.asLeftAt = "2026-12-16 10:30:00 +01:00";
    info.port = "COM1";
    info.createdAt = "2026-12-16 10:45:00 +01:00";
    info.toolVersion = "vornel-cal";
    info.checks.asFound = AsFoundSample();
    info.checks.asLeft = AsLeftSample();
    return info;
}

// The widest check a record can hold: readings at the ends of what the unit
// can give, in four-letter units, a meter, both currents off, falling; the
// last point without a verdict (its meter's current missing).
CalRecordInfo WidestRecord() {
    CalRecordInfo info = CheckedRecord();
    SetText(info.asFound.params.units, "mbar");
    CheckPlan plan;
    plan.falling = true;
    plan.meter = true;
    plan.readingTolerance = 0.25;
    plan.currentTolerance = 0.125;
    std::vector<SampleTaken> taken;
    for (double target : {0.0, 25.0, 50.0, 75.0, 100.0, 75.0, 50.0, 25.0, 0.0})
        taken.push_back({target, 3276.7, 24.9961, -3276.8, 0.001});
    taken.back().meter.reset();
    info.checks.asFound = JudgedCheck(CheckStage::AsFound, plan, taken, "2026-12-16 10:05:00 +01:00");
    return info;
}

// The record's PDF in `dir`, its text and its second page (where the checks
// start) as a picture; the picture kept where VORNEL_KEEP_CHECK_RECORD_PNG says.
struct RenderedRecord {
    QString text;
    QImage page;
};

RenderedRecord Render(const QTemporaryDir& dir, const CalRecordInfo& info) {
    const QString pdf = dir.filePath("record.pdf");
    {
        QFile file(pdf);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(RecordPdf(CalRecordHtml(info)));
    }
    RenderedRecord rendered;
    rendered.text = QString::fromUtf8(RunPoppler("pdftotext", {"-layout", pdf, "-"}));
    const QString png = dir.filePath("page");
    RunPoppler("pdftoppm", {"-png", "-r", "60", "-f", "2", "-l", "2", "-singlefile", pdf, png});
    rendered.page = QImage(png + ".png");
    if (const char* keep = std::getenv("VORNEL_KEEP_CHECK_RECORD_PNG")) {
        RunPoppler("pdftoppm", {"-png", "-r", "100", "-f", "2", "-l", "2", "-singlefile", pdf, png + "-large"});
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(png + "-large.png", QString::fromLocal8Bit(keep));
    }
    return rendered;
}

// Dark pixels from 1 mm inside the page's right margin (2 cm) to the page's
// edge: a table past the margin, or cut at it.
long DarkAtRightEdge(const QImage& page) {
    const int margin = page.width() * 19 / 210;
    long dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() - margin; x < page.width(); ++x)
            if (page.pixelColor(x, y).lightness() < 128) ++dark;
    return dark;
}

// Every word of the headings whole (none broken across lines).
void ExpectHeadingsWhole(const QString& text) {
    for (const char* words : {"Point", "Reference", "Reading", "Expected", "Reported", "Meter", "error (%)", "Current",
                              "Tolerance", "Result"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << text.toStdString();
}

TEST(RecordCheckPdf, BothChecksFitTheA4PageWithTheFailingRowsMarked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RenderedRecord rendered = Render(dir, CheckedRecord());
    const QString& text = rendered.text;
    for (const char* words :
         {"Measured check as found", "Measured check as left", "FAIL (3 of 5 points pass)", "PASS (5 of 5 points pass)",
          "+0.8000", "-0.6250", "12.032", "12.010", "FAIL reading", "FAIL current", "down"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    ExpectHeadingsWhole(text);

    const QImage& page = rendered.page;
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(static_cast<double>(page.height()) / page.width(), 297.0 / 210.0, 0.01);  // A4 upright
    long failing = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 180 && c.green() < 215 && c.blue() > 180 && c.blue() < 215) ++failing;
        }
    }
    EXPECT_GT(failing, 0) << "no failing row is marked";
    EXPECT_EQ(DarkAtRightEdge(page), 0) << "a table runs past the right margin";
}

TEST(RecordCheckPdf, TheWidestCheckFitsWithItsHeadingsAndNumbersWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RenderedRecord rendered = Render(dir, WidestRecord());
    ExpectHeadingsWhole(rendered.text);
    for (const char* words : {"(mbar)", "-3276.80", "3276.70", "24.996", "0.001", "+6553.5000", "-24.9938",
                              "\u00B10.25 /", "\u00B10.125", "9: 0.00 down", "FAIL reading and current", "no verdict:"})
        EXPECT_TRUE(rendered.text.contains(QString::fromUtf8(words))) << words << "\n" << rendered.text.toStdString();
    ASSERT_FALSE(rendered.page.isNull());
    EXPECT_EQ(DarkAtRightEdge(rendered.page), 0) << "a table runs past the right margin";
}

}  // namespace
