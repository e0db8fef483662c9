/*
 * Exports a list, and optionally its detail rows, to CSV files. The constructor turns the key
 * field names into column indexes for both record sets, so that run compares rows by position. run
 * writes the list first, then groups the detail rows by key in a hash map, and writes them in the
 * order of the list rows they belong to. Both files stay temporary until all rows are in them. An
 * early return or an exception therefore discards them through the destructors.
 */
#include "host/export/list_export.h"

#include "host/error_path.h"
#include "host/messages.h"

#include "data/record_set.h"
#include "data/text_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

#include <algorithm>
#include <unordered_map>

namespace host {

namespace {

/// Flushed to the file at about this size, so a large list never sits in memory whole.
constexpr std::size_t flushBytes = 1 << 20;

// The indexes come out in the order of the names, so listKeys_ and detailKeys_ pair up field by
// field and keyOf builds comparable keys from both sides.
std::vector<std::size_t> fieldIndexes(const data::RecordSet& rows, const std::vector<std::string>& names)
{
    std::vector<std::size_t> out;
    for (const std::string& name : names)
        out.push_back(rows.field(name).index());
    return out;
}

// Each value is closed by a separator, so neighbouring values cannot run together: "AB" and "C"
// give a different key from "A" and "BC". Trailing blanks are dropped so that a padded field
// matches an unpadded one.
std::string keyOf(const data::RecordSet& rows, int position, const std::vector<std::size_t>& fields)
{
    std::string key;
    for (std::size_t field : fields) {
        key.append(data::text_util::withoutTrailingBlanks(rows.valueAt(position, field).toString()));
        key.push_back('\x1f');
    }
    return key;
}

/// One target file: written to a temporary, put in place by commit(); dropped unless committed.
class TargetFile {
public:
    explicit TargetFile(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly))
            fail();
        text_.append(csv::byteOrderMark);
    }
    std::string& text() { return text_; }
    void flushIfFull()
    {
        if (text_.size() >= flushBytes)
            flush();
    }
    // The last text, usually smaller than flushBytes, is still in memory at this point, so it must
    // be flushed before the temporary is put in place.
    void commit()
    {
        flush();
        if (!file_.commit())
            fail();
    }
    QString path() const { return file_.fileName(); }

private:
    void flush()
    {
        // A short write counts as a failure too, not only an error return.
        if (file_.write(text_.data(), static_cast<qint64>(text_.size())) != static_cast<qint64>(text_.size()))
            fail();
        text_.clear();
    }
    [[noreturn]] void fail()
    {
        // The reason is read before cancelWriting, which sets an error text of its own.
        const QString reason = file_.errorString();
        file_.cancelWriting();
        throw AbortError(hostMessages().Format(QStringLiteral("EXP_FALHA"),
                                               {QDir::toNativeSeparators(file_.fileName()), reason}));
    }
    QSaveFile file_;
    std::string text_;
};

ListExportResult cancelled(ListExportResult result)
{
    result.cancelled = true;
    return result;
}

}  // namespace

ListExport::ListExport(const data::RecordSet& list, std::vector<csv::Column> columns, const ListExportDetail* detail)
    : list_(list, std::move(columns))
{
    // Without details detail_ stays empty, and run takes that as the sign to write one file only.
    if (!detail)
        return;
    detail_.emplace(*detail->rows, detail->columns);
    detailName_ = detail->name;
    listKeys_ = fieldIndexes(list, detail->keyFields);
    detailKeys_ = fieldIndexes(*detail->rows, detail->keyFields);
}

QString ListExport::detailPath(const QString& path, const QString& detailName)
{
    const QFileInfo info(path);
    // A path without a suffix still gets one for the details: "x/lista" with "itens" gives
    // "x/lista-itens.csv".
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("csv") : info.suffix();
    return info.dir().filePath(QStringLiteral("%1-%2.%3").arg(info.completeBaseName(), detailName, suffix));
}

ListExportResult ListExport::run(QWidget* parent, const QString& path, const QString& progressText)
{
    const TMessages& m = hostMessages();
    const data::RecordSet& list = list_.rows();
    const int listRows = list.recordCount();
    // This count sets the length of the bar: 5000 list rows and 3000 details give 5000 + 2 * 3000
    // = 11000 steps. The maximum is at least 1, because a range of 0 to 0 would show a busy bar
    // without progress.
    const int detailRows = detail_ ? detail_->rows().recordCount() : 0;

    // The details are read twice: once to find each list row's, once to write them.
    QProgressDialog progress(progressText, m.Msg(QStringLiteral("EXP_CANCELAR")), 0,
                             std::max(1, listRows + 2 * detailRows), parent);
    progress.setObjectName(QStringLiteral("dlgProgressoExportar"));
    progress.setAccessibleName(progressText);
    progress.setWindowTitle(m.Msg(QStringLiteral("EXP_TITULO")));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Reaching the maximum must neither hide nor reset the dialog, as files may still have to be
    // written and committed.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    int done = 0;
    // Between two pieces: the bar moves, the window paints, Cancel is heard.
    const auto turn = [&](int rows) {
        // The sum can pass the maximum, since details are written again for a second list row with
        // the same key; hence the limit below.
        done += rows;
        progress.setValue(std::min(done, progress.maximum()));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };

    ListExportResult result;
    result.path = path;
    TargetFile listFile(path);
    list_.appendHeader(listFile.text());
    for (int row = 0; row < listRows;) {
        // 4500 rows go out as pieces of 2000, 2000 and 500. An empty list skips the loop and
        // leaves a file with only the header.
        const int start = row, end = std::min(listRows, row + rowsPerPiece);
        for (; row < end; ++row) {
            list_.appendRow(listFile.text(), row);
            listFile.flushIfFull();
        }
        if (!turn(end - start))
            return cancelled(result);
    }
    result.rows = listRows;

    // Declared outside the block so that the open temporary lives until the commits at the end.
    std::optional<TargetFile> detailFile;
    if (detail_) {
        std::unordered_map<std::string, std::vector<int>> byKey;
        const data::RecordSet& details = detail_->rows();
        for (int row = 0; row < detailRows;) {
            const int start = row, end = std::min(detailRows, row + rowsPerPiece);
            for (; row < end; ++row)
                byKey[keyOf(details, row, detailKeys_)].push_back(row);
            if (!turn(end - start))
                return cancelled(result);
        }
        result.detailPath = detailPath(path, detailName_);
        detailFile.emplace(result.detailPath);
        detail_->appendHeader(detailFile->text());
        int sincePiece = 0;
        for (int row = 0; row < listRows; ++row) {
            // Details whose key matches no list row are never written, and those of one list row
            // keep their order in the detail record set.
            const auto found = byKey.find(keyOf(list, row, listKeys_));
            if (found == byKey.end())
                continue;
            for (int position : found->second) {
                detail_->appendRow(detailFile->text(), position);
                detailFile->flushIfFull();
            }
            result.detailRows += static_cast<int>(found->second.size());
            sincePiece += static_cast<int>(found->second.size());
            // The count is checked only after a whole list row, so a piece can be larger than
            // rowsPerPiece: 1990 rows followed by a group of 30 make a turn of 2020.
            if (sincePiece >= rowsPerPiece) {
                if (!turn(sincePiece))
                    return cancelled(result);
                sincePiece = 0;
            }
        }
    }

    // Nothing is put in place before this point, so a detail file that cannot be opened or filled
    // leaves the list's target untouched.
    listFile.commit();
    if (detailFile) {
        try {
            detailFile->commit();
        } catch (const AbortError&) {
            // Half an export is no export: the list goes too.
            QFile::remove(path);
            throw;
        }
    }
    return result;
}

}  // namespace host
