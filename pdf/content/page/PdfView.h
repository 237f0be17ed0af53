#pragma once
// What a page view shows besides its content: the page's link annotations, note annotations
// and article beads, each with a rectangle in page space and one in view space, and the page's
// objects (dictionary, contents, resources, /Annots, /B) tagged with the view's id so the
// document can unload them when the view lets them go.
//
// A view is used on the thread that owns its document. While a background reader may still be
// loading the page's objects (the asynchronous mark, and a reader running), the loaders leave
// their loaded flag clear when an object they need is missing, and the next query tries again.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/page/PdfNote.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfLink.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfDevice;
class PdfDirectObj;

class PdfView {
public:
    // The objects of a page as the view keeps them; null for those the page lacks.
    struct PageObjects {
        PdfDirectObj* dictionary = nullptr;
        PdfDirectObj* resources = nullptr;
        PdfDirectObj* contents = nullptr;
        PdfDirectObj* annots = nullptr;
        PdfDirectObj* beads = nullptr;
    };

    PdfView();
    PdfView(const PdfView&) = delete;
    PdfView& operator=(const PdfView&) = delete;
    virtual ~PdfView();

    // The index-th note, counting only notes titled author (any case) when it is not empty;
    // null outside the notes.
    virtual PdfNote* GetNote(std::int32_t index, std::string author);
    virtual std::int32_t CountNotes(std::string author);
    // Sets the view matrix and marks every view rectangle stale; answers 1.
    virtual int SetTransform(const PdfMatrix& matrix);
    virtual void LoadBeads();
    virtual void OrderBeads();
    virtual void LoadLinks();
    virtual void LoadNotes();

    // Takes the page dictionary before anything else is read, so a failure later leaves the
    // view holding (and Clear giving back) what it was given. owned, when given, is the
    // dictionary made for the view, deleted with it; a borrowed one is tagged with the view id.
    void AdoptDictionary(std::unique_ptr<PdfDirectObj> owned, PdfDirectObj* dictionary);
    // Stores the objects (of the adopted dictionary) without loading anything. Clears the
    // asynchronous mark.
    void SetPageObjects(const PageObjects& objects);
    // Stores the objects and tags everything the resources and contents reach with the view id,
    // then loads links, notes and beads.
    void AttachPageObjects(const PageObjects& objects);
    // Detaches every device and gives the page's objects back to the table.
    void Clear();

    std::int32_t GetViewId() const { return viewId_; }
    bool IsAsync() const { return async_ != 0; }
    void SetAsync(bool async) { async_ = async ? 1 : 0; }
    const v5r::Rect& GetViewPageRect() const { return pageRect_; }
    const v5r::Rect& GetViewRect() const { return viewRect_; }
    const PdfMatrix& GetViewMatrix() const { return viewMatrix_; }
    const PageObjects& GetPageObjects() const { return objects_; }

    // Links and beads, loaded on first use; an index outside the list answers null.
    std::int32_t GetLinkCount();
    std::int32_t GetBeadCount();
    PdfLink* GetLink(std::int32_t index);
    PdfBead* GetBead(std::int32_t index);

    // Hit tests: page space against the page rectangles, view space against the view
    // rectangles; the first match in list order.
    bool HasLinkAt(v5r::Point point) { return GetLinkAt(point) != nullptr; }
    PdfLink* GetLinkAt(v5r::Point point);
    bool HasBeadAt(v5r::Point point) { return GetBeadAt(point) != nullptr; }
    // The first bead of an article that holds the point; the markers that tell the web edition
    // how to cut a page are no articles to the reader.
    PdfBead* GetArticleBeadAt(v5r::Point point);
    bool HasArticleAt(v5r::Point point) { return GetArticleBeadAt(point) != nullptr; }
    PdfBead* GetBeadAt(v5r::Point point);
    bool HasLinkAtView(v5r::Point point) { return GetLinkAtView(point) != nullptr; }
    PdfLink* GetLinkAtView(v5r::Point point);
    bool HasBeadAtView(v5r::Point point) { return GetBeadAtView(point) != nullptr; }
    PdfBead* GetBeadAtView(v5r::Point point);
    std::int32_t CountBeadsAt(v5r::Point point);
    // A note wholly inside the rectangle, titled author (compared as given) when not empty.
    bool HasNoteInRect(const v5r::Rect& rect, const std::string& author);
    bool HasNoteByAuthor(std::string author);

    // The devices attached to the view; PdfDevice::AttachPage and DetachPage keep the list.
    void AddDevice(PdfDevice* device);
    void RemoveDevice(PdfDevice* device);
    std::size_t GetDeviceCount() const { return devices_.size(); }

    // How often the view rectangles of the links were brought up to date.
    std::int32_t GetLinkRectUpdates() const { return linkRectUpdates_; }

protected:
    void SetViewPageRect(const v5r::Rect& rect);
    bool BeadsLoaded() const { return beadsLoaded_ != 0; }
    // A page without /B has its (empty) beads loaded, so thread beads can join them.
    void MarkBeadsLoaded() { beadsLoaded_ = 1; }
    void ForgetBeads();
    std::vector<std::unique_ptr<PdfBead>>& Beads() { return beads_; }
    void ReplaceAnnots(PdfDirectObj* annots);
    // A new annotation of the page: a link joins the loaded links, a note the loaded notes.
    void AddAnnotationObject(PdfDirectObj* annotation);

private:
    void StoreObjects(const PageObjects& objects);
    // True while the asynchronous mark is set and a background reader of the document runs.
    bool MayStillArrive() const;
    void MarkUsedRecursive(PdfDirectObj* object, int depth);
    void ReleaseRecursive(PdfDirectObj* object, int depth);
    void ReleaseAnnots();
    void ReleaseBeads();
    // The /Annots elements, resolved for the view, whose /Subtype is one of two names; false
    // (and nothing) while the asynchronous mark is set and one of them is not loaded yet.
    bool CollectAnnots(const char* subtype1, const char* subtype2,
                       std::vector<PdfDirectObj*>& found);
    void UpdateLinkViewRects();
    void UpdateNoteViewRects();
    void UpdateBeadViewRects();
    bool EnsureLinks();
    bool EnsureBeads();
    bool EnsureNotes();

    std::int32_t async_ = 0;
    std::int32_t linksStale_ = 0;
    std::int32_t notesStale_ = 0;
    std::int32_t beadsStale_ = 0;
    std::int32_t beadsLoaded_ = 0;
    std::int32_t linksLoaded_ = 0;
    std::int32_t notesLoaded_ = 0;
    v5r::Rect pageRect_{0, 0, 2147483647, 2147483647};
    v5r::Rect viewRect_{0, 0, 2147483647, 2147483647};
    PdfMatrix viewMatrix_;
    std::unique_ptr<PdfDirectObj> ownedDictionary_;
    PageObjects objects_;
    std::vector<std::unique_ptr<PdfLink>> links_;
    std::vector<std::unique_ptr<PdfNote>> notes_;
    std::vector<std::unique_ptr<PdfBead>> beads_;
    std::int32_t viewId_ = 0;
    std::vector<PdfDevice*> devices_;
    std::int32_t linkRectUpdates_ = 0;
};
