/*
 * Holds the settings as plain fields, whose getters and setters work in memory only. A derived
 * class moves them to and from storage through the virtual methods, so a change lasts beyond the
 * run only if the matching save is called. ReadIniSettings supplies the start-up values, Load the
 * stored user values, and the archive check builds on the virtual profile methods.
 */
#pragma once
// The user's settings and the installation's start-up settings. One object per process, made
// by the application at start-up; everyone else reaches it through GetInstance. The object
// is used on the user-interface thread.

#include <cstdint>
#include <string>

namespace Kv {

class Preferences {
public:
    // The new object becomes the process-wide one.
    Preferences();
    // Clears the process-wide object.
    virtual ~Preferences();
    // A copy would be a second set of settings beside the registered one, and changes made to it
    // would be missed by users of GetInstance.
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The process-wide object; throws V5R_EXCEPTION when none has been made.
    static Preferences& GetInstance();
    // Lets a caller ask first where GetInstance would throw.
    static bool HasInstance();

    // The data folder selects the group the values are kept under, so each installation has its
    // own. The Windows class also calls this at the end of Load.
    virtual void LoadTearPageSettings(const std::string& dataFolder) = 0;
    // Separate from Save, which in the Windows class leaves the tear-page values out; a caller
    // that wants both stored calls both.
    virtual void SaveTearPageSettings(const std::string& dataFolder) = 0;
    // Fills the archive path, component key and client type. Until it has run the client type is 0
    // and IsFirstUseOfArchive answers false.
    virtual void ReadIniSettings() = 0;
    // Overwrites the fields, so changes not yet saved are lost.
    virtual void Load(const std::string& dataFolder) = 0;
    // Values kept per installation are found again only by loading with the same folder text,
    // apart from ASCII case.
    virtual void Save(const std::string& dataFolder) = 0;
    // The Windows class changes the stored flag only, so IsFirstRun keeps its answer for the rest
    // of the run.
    virtual void ClearFirstRun() = 0;
    // Must answer with an empty string for a key that was never written, as IsFirstUseOfArchive
    // takes that to mean unseen.
    virtual std::string GetProfileString(const std::string& group, const std::string& key) = 0;
    // A value written must come back from GetProfileString with the same group and key, or
    // IsFirstUseOfArchive would answer true again.
    virtual void WriteProfileString(const std::string& group, const std::string& key,
                                    const std::string& value) = 0;

    // Client type 1 only: true the first time these four texts are seen (their MD5 digest is
    // then recorded under "ARCHIVES"); false, writing nothing, in every other case.
    bool IsFirstUseOfArchive(const std::string& a, const std::string& b, const std::string& c,
                             const std::string& d);

    // The profile group of an installation: the MD5 digest of its data folder in upper case.
    static std::string InstallationGroup(const std::string& dataFolder);

    // This and the next two have no setter here; they come from the start-up settings.
    const std::string& GetArchivePath() const { return archivePath_; }
    const std::string& GetComponentKey() const { return componentKey_; }
    std::int32_t GetClientType() const { return clientType_; }
    std::int32_t GetZoomLevel() const { return zoomLevel_; }
    // Takes any number, but the Windows Load accepts only 0 to 3: a saved 7 comes back as 2.
    void SetZoomLevel(std::int32_t level) { zoomLevel_ = level; }
    const std::string& GetZoomScale() const { return zoomScale_; }
    void SetZoomScale(const std::string& scale) { zoomScale_ = scale; }
    bool GetUpgrade() const { return upgrade_; }
    void SetUpgrade(bool upgrade) { upgrade_ = upgrade; }
    std::int32_t GetBookYear() const { return bookYear_; }
    void SetBookYear(std::int32_t year) { bookYear_ = year; }
    const std::string& GetBookCode() const { return bookCode_; }
    void SetBookCode(const std::string& code) { bookCode_ = code; }
    const std::string& GetSection() const { return section_; }
    void SetSection(const std::string& section) { section_ = section; }
    const std::string& GetBackup() const { return backup_; }
    void SetBackup(const std::string& text) { backup_ = text; }
    const std::string& GetForward() const { return forward_; }
    void SetForward(const std::string& text) { forward_ = text; }
    bool GetMagnifierState() const { return magnifierState_; }
    void SetMagnifierState(bool on) { magnifierState_ = on; }
    bool IsFirstRun() const { return firstRun_; }
    bool GetSaveWindowOnExit() const { return saveWindowOnExit_; }
    void SetSaveWindowOnExit(bool on) { saveWindowOnExit_ = on; }
    std::int32_t GetMagnifierFontSize() const { return magnifierFontSize_; }
    void SetMagnifierFontSize(std::int32_t size) { magnifierFontSize_ = size; }
    std::int32_t GetSectionListIndex() const { return sectionListIndex_; }
    void SetSectionListIndex(std::int32_t index) { sectionListIndex_ = index; }
    const std::string& GetLanguage() const { return language_; }
    void SetLanguage(const std::string& language) { language_ = language; }

    const std::string& GetTearPageExportType() const { return tpExportType_; }
    void SetTearPageExportType(const std::string& type) { tpExportType_ = type; }
    // Starts as a copy of the stored export type at each load and can then differ from it;
    // SaveTearPageSettings writes the other one.
    const std::string& GetCurrentTearPageExportType() const { return tpCurrentExportType_; }
    void SetCurrentTearPageExportType(const std::string& type) { tpCurrentExportType_ = type; }
    std::int32_t GetTearPageExportTo() const { return tpExportTo_; }
    void SetTearPageExportTo(std::int32_t to) { tpExportTo_ = to; }
    std::int32_t GetTearPageFileFormat() const { return tpFileFormat_; }
    void SetTearPageFileFormat(std::int32_t format) { tpFileFormat_ = format; }
    const std::string& GetTearPagePresentation() const { return tpPresentation_; }
    void SetTearPagePresentation(const std::string& text) { tpPresentation_ = text; }
    const std::string& GetTearPageBrochure() const { return tpBrochure_; }
    void SetTearPageBrochure(const std::string& text) { tpBrochure_ = text; }
    std::int32_t GetTearPageLocation() const { return tpLocation_; }
    void SetTearPageLocation(std::int32_t location) { tpLocation_ = location; }
    const std::string& GetTearPagePosition() const { return tpPosition_; }
    void SetTearPagePosition(const std::string& text) { tpPosition_ = text; }
    const std::string& GetTearPageExportPath() const { return tpExportPath_; }
    void SetTearPageExportPath(const std::string& path) { tpExportPath_ = path; }
    std::int32_t GetTearPageAddCover() const { return tpAddCover_; }
    void SetTearPageAddCover(std::int32_t value) { tpAddCover_ = value; }

protected:
    // Protected, so that the derived class can fill the fields directly. The initial values hold
    // until a load replaces them.
    std::string archivePath_;
    std::string backup_;
    std::string forward_;
    std::string componentKey_;
    // 0 stands for no accepted type; the Windows class lets 1 to 3 through.
    std::int32_t clientType_ = 0;
    // Equal to the value Load falls back to.
    std::int32_t zoomLevel_ = 2;
    std::string zoomScale_;
    bool upgrade_ = true;
    std::int32_t bookYear_ = 0;
    std::string bookCode_;
    std::string section_;
    bool magnifierState_ = false;
    // True until a load finds a stored 0, so a new user counts as on the first run.
    bool firstRun_ = true;
    bool saveWindowOnExit_ = false;
    // Load passes the same 18 as its fallback; change both together.
    std::int32_t magnifierFontSize_ = 18;
    std::int32_t sectionListIndex_ = 0;
    // Stays "enu" until SetLanguage is called, as the Windows class neither loads nor stores it.
    std::string language_ = "enu";
    std::string tpExportType_;
    std::string tpCurrentExportType_;
    std::int32_t tpExportTo_ = 0;
    std::int32_t tpFileFormat_ = 0;
    std::string tpPresentation_;
    std::string tpBrochure_;
    // Matches the fallback in LoadTearPageSettings.
    std::int32_t tpLocation_ = 3;
    std::string tpPosition_;
    std::string tpExportPath_;
    std::int32_t tpAddCover_ = 0;
};

}  // namespace Kv
