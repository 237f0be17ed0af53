#pragma once
// "Export Annotations": asks which kinds of annotations an export writes, sticky notes,
// highlights or both. Both boxes are checked when it opens; OK stores their states.

#include "ui/controls/skin/TemplateDialog.h"

namespace MFC_Controls {

class KvAnnotationExport : public TemplateDialog {
public:
    static constexpr int kTemplate = 546;
    static constexpr int kStickyNotesBox = 1017;
    static constexpr int kHighlightsBox = 1198;

    explicit KvAnnotationExport(wxWindow* parent);

    // Filled by OK only: 1 when the box was checked, else 0.
    int m_bStickyNotes = 0;
    int m_bHighlights = 0;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    bool IsChecked(int id) const;
};

}  // namespace MFC_Controls
