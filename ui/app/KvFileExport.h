#pragma once
// The "File Export" dialog: the current page, a range of pages, the heading at the caret or the
// book's cover written to a PDF or JPEG file in a folder. It checks the name, the folder and
// the range, asks before replacing the file the export will actually write, and keeps its
// choices in the tear-page settings of the preferences.

#include <memory>
#include <string>

#include "book/sections/PdfArticleRef.h"
#include "ui/app/KvSkinDlg.h"

namespace Kv {
class Book;
class Document;
class Section;
}  // namespace Kv

class wxChoice;

namespace MFC_Controls {

class KvFileExport : public KvSkinDlg {
public:
    static constexpr int kTemplate = 537;
    static constexpr int kType = 1108;
    static constexpr int kDescription = 1128;
    static constexpr int kFrom = 1166;
    static constexpr int kTo = 1167;
    static constexpr int kFromLabel = 1169;
    static constexpr int kToLabel = 1168;
    static constexpr int kTotal = 1170;
    static constexpr int kAddCover = 1087;
    static constexpr int kFileName = 1106;
    static constexpr int kPdf = 1006;
    static constexpr int kJpeg = 1007;
    static constexpr int kFolder = 1016;
    static constexpr int kBrowse = 1107;
    static constexpr int kMaxQuietRange = 20;

    explicit KvFileExport(wxWindow* parent);

protected:
    void OnInitDialog() override;
    void OnButton(int id) override;

private:
    void BuildTypeList();
    void OnTypeChanged();
    void UpdateFileName();
    std::string GetHeadingText(bool withCount) const;
    bool ValidateInputs();
    bool ValidateRange();
    bool DoExport();
    bool ExportChosen(const std::string& folder, const std::string& name, bool jpeg, bool addCover,
                      const std::string& coverPath);
    bool RangeIndexes(std::int32_t& first, std::int32_t& last) const;
    // A single file is written, which may replace one there.
    bool WritesOneFile(bool jpeg) const;
    void Tell(const std::string& text);
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    void Log(std::int32_t page, std::int32_t type, const std::string& heading,
             std::int32_t count) const;

    wxChoice* types_ = nullptr;
    Kv::Book* book_ = nullptr;
    Kv::Section* section_ = nullptr;
    std::int32_t page_ = -1;
    std::shared_ptr<Kv::Document> document_;
    PdfArticleRef heading_;
    int coverItem_ = -1;
    int headingItem_ = -1;
    int pageItem_ = -1;
    int rangeItem_ = -1;
};

}  // namespace MFC_Controls
