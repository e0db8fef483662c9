#pragma once
// The list page's export: the list's rows (and, when the screen has them, their details) to CSV
// files a spreadsheet opens as they stand (csv_table.h).
//
// The rows go out in pieces of rowsPerPiece with the event loop turning between them, under a
// window-modal progress dialog whose Cancel stops the export: the window keeps painting and the
// list cannot change under the export. Each file is written to a temporary beside the target and
// put in place only once every row is in it, so a Cancel or a failed write (disk full, no
// permission, no such folder) leaves no partial file behind.
//
// The details go to a second file beside the list's ("encomendas-20270104.csv" and
// "encomendas-20270104-itens.csv"): a spreadsheet reads one table per sheet, and one header line
// over one kind of row is what its sorting, filters and pivot tables work on.

#include "host/export/csv_table.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace data {
class RecordSet;
}

namespace host {

/// A screen's detail rows, written beside its list.
struct ListExportDetail {
    /// Every detail row of the listed rows, whatever the screen's filter shows; the export owns it
    /// (a copy of the screen's record set shares the rows, so it costs no time per row).
    std::unique_ptr<data::RecordSet> rows;
    /// Text fields the list's rows and the detail rows both hold: a detail row belongs to the list
    /// row with the same values in them, trailing blanks aside.
    std::vector<std::string> keyFields;
    std::vector<csv::Column> columns;
    /// The detail's plural noun ("itens"): the dialog's texts and the second file's suffix.
    QString name;
};

/// What an export wrote.
struct ListExportResult {
    bool cancelled = false;
    int rows = 0;
    int detailRows = 0;
    QString path;
    QString detailPath;  ///< empty without details
};

class ListExport {
public:
    /// The list's visible rows in the list's order, in `columns`; `detail` when details go too.
    ListExport(const data::RecordSet& list, std::vector<csv::Column> columns,
               const ListExportDetail* detail = nullptr);

    static constexpr int rowsPerPiece = 2000;

    /// "x/encomendas-20270104.csv" with "itens" gives "x/encomendas-20270104-itens.csv".
    static QString detailPath(const QString& path, const QString& detailName);

    /// Writes the files under a progress dialog over `parent` showing `progressText`. A file that
    /// cannot be written throws AbortError naming it and the reason, leaving no file.
    ListExportResult run(QWidget* parent, const QString& path, const QString& progressText);

private:
    csv::TableWriter list_;
    std::optional<csv::TableWriter> detail_;
    QString detailName_;
    std::vector<std::size_t> listKeys_, detailKeys_;
};

}  // namespace host
