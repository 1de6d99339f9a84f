#pragma once
// The calibration record as a PDF page set: the core's HTML laid out by Qt's
// text engine on A4.

#include <QByteArray>
#include <QDateTime>
#include <string>

#include "model/record/CalRecordInfo.h"

// The bytes of the PDF made from `html` (UTF-8), dated `created` (UTC; an
// invalid one: now). Written by the caller through files/FileAccess.h, as every
// file is.
QByteArray RecordPdf(const std::string& html, const QDateTime& created = QDateTime());

// The record's PDF, dated when the record was made (its createdAt) rather
// than now, so that the record of a closed job made again is the same file.
QByteArray RecordPdf(const CalRecordInfo& info);
