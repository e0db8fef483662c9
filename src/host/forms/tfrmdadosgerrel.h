#pragma once
// The base report dialog: prints, previews or exports one report of the suite (a model kept on
// the server under its report code, rendered over the report's data sets).
//
// The dialog shows the screen code and the report code, a destination list lbxDestino
// ("Impressora", "Visualizar", "Arquivo PDF"), and the buttons sbtPrint ("&Imprimir": the print
// action to the chosen destination), sbtEditar ("&Editar Modelo": edits the model's text and
// stores it as a new version) and sbtFechar. It is not modal and deletes itself when closed.
//
// "Arquivo PDF" asks where to write the file, suggesting suggestedFileName() in the user's
// documents folder, with the file list's dates in Portuguese as its texts; then it says where
// the file went, or that it could not be written.
//
// Printing: the model comes from suite.ReportModel; the report's query parameters (the names
// the model's answer lists under "params", or those given with setQueryParamNames) are offered
// to beforeGetQueryParams, which a screen overrides to fill them; suite.ReportData brings the
// data sets selected by the parameters that were set; the model is rendered (Mustache, every
// tag escaped) into a rich-text document and sent to the destination. Numbers, dates and times
// in the data appear as the users read them (decimal comma, dd/mm/yyyy), and a memo holding rich
// text (an internal remark) as the text it says.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QPrinter;
class QPushButton;
class QTextDocument;

namespace host {

class HostServices;

class TfrmDadosGerRel : public QDialog {
    Q_OBJECT

public:
    /// The parameter list of the report's queries.
    class QueryParams {
    public:
        explicit QueryParams(QStringList names) : names_(std::move(names)) {}
        bool contains(const QString& name) const;
        /// Sets a parameter the list holds (others are ignored, as the report has no use for them).
        void setText(const QString& name, const QString& value);
        const QStringList& names() const { return names_; }
        /// The parameters that were set, in the order set.
        const std::vector<std::pair<QString, QString>>& values() const { return values_; }

    private:
        QStringList names_;
        std::vector<std::pair<QString, QString>> values_;
    };

    enum Destination { Printer = 0, Preview = 1, PdfFile = 2 };

    TfrmDadosGerRel(HostServices& services, QString screenCode, QString reportCode, QWidget* parent = nullptr);
    ~TfrmDadosGerRel() override;

    HostServices& services() const { return services_; }
    const QString& screenCode() const { return screenCode_; }
    const QString& reportCode() const { return reportCode_; }

    QListWidget* lbxDestino() const;
    QPushButton* sbtPrint() const;
    QPushButton* sbtEditar() const;
    QPushButton* sbtFechar() const;

    /// Used when the model's answer lists no parameters.
    void setQueryParamNames(QStringList names) { fallbackParams_ = std::move(names); }

    /// The report's printer: an index in QPrinterInfo::availablePrinterNames() (-1: the system's
    /// default printer), and its number of copies.
    int printerIndex() const { return printerIndex_; }
    void setPrinterIndex(int index) { printerIndex_ = index; }
    int copies() const { return copies_; }
    void setCopies(int copies) { copies_ = copies; }

    /// The report rendered with the current parameters (what every destination prints).
    std::unique_ptr<QTextDocument> render();
    /// Prints the report on `printer` as it is set up (tests print to PDF this way).
    void printTo(QPrinter& printer);
    /// The base print action: the report to the destination chosen in lbxDestino.
    void print();
    /// The file name the PDF destination suggests (the report's code by default).
    virtual QString suggestedFileName() const;
    /// Where the PDF destination suggests to write: the user's documents folder, or the home
    /// folder when there is none.
    static QString documentsFolder();

public slots:
    virtual void sbtPrintClick();
    virtual void sbtEditarClick();

protected:
    /// Fill the report's query parameters here (the suite's BeforeGetQueryParams).
    virtual void beforeGetQueryParams(QueryParams& params);
    virtual void FormActivate() {}
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    HostServices& services_;
    QString screenCode_;
    QString reportCode_;
    QStringList fallbackParams_;
    int printerIndex_ = -1;
    int copies_ = 1;
    std::unique_ptr<Private> d_;
};

}  // namespace host
