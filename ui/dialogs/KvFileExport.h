#pragma once
// The "File Export" dialog: the current page, a range of pages, the heading at the caret or the
// book's cover written to a PDF or JPEG file in a folder. It checks the name, the folder and
// the range, asks before replacing the file the export will actually write, and keeps its
// choices in the tear-page settings of the preferences.

#include "ui/dialogs/KvSkinDlg.h"
#include "ui/dialogs/PageExportForm.h"

class PageExportSource;

namespace MFC_Controls {

class KvFileExport : public KvSkinDlg {
public:
    static constexpr int kTemplate = 537;
    static constexpr int kType = PageExportForm::kType;
    static constexpr int kFrom = PageExportForm::kFrom;
    static constexpr int kTo = PageExportForm::kTo;
    static constexpr int kAddCover = PageExportForm::kAddCover;
    static constexpr int kFileName = PageExportForm::kFileName;
    static constexpr int kPdf = PageExportForm::kPdf;
    static constexpr int kJpeg = PageExportForm::kJpeg;
    static constexpr int kFolder = PageExportForm::kFolder;
    static constexpr int kBrowse = PageExportForm::kBrowse;

    // The dialog sits over the view it exports from. It reads the view's section when it is
    // made: a file that cannot be read leaves its fault in ReadFault, and the dialog is not to
    // be shown.
    explicit KvFileExport(PageExportSource& view);
    const std::optional<v5r::FileFault>& ReadFault() const { return form_.ReadFault(); }

protected:
    void OnInitDialog() override;
    void OnButton(int id) override;

private:
    void OnTypeChanged();

    PageExportSource& view_;
    PageExportForm form_;
};

}  // namespace MFC_Controls
