# Files compiled alone, not in a unity unit with the files beside them: each defines a name local
# to the file (in an unnamed namespace or static) that another file of its target also defines,
# makes names visible (using-directives) that clash with another file's, or includes X11's
# headers, whose macros (None, Status, ...) break the headers of the files after it. Paths are
# relative to the project's folder; a missing file is ignored.
set(VAROLIS_UNITY_ALONE
  book/Book.cpp
  book/sections/BookSectionRecords.cpp
  book/sections/kvf/KvPageDraw.cpp
  export/FlashPageFile.cpp
  export/HtmlLinkLines.cpp
  export/PdfDevice_SWF_3x.cpp
  export/PdfDevice_SWF_Paged.cpp
  indexes/IndexKVXGov.cpp
  pdf/content/color/PdfColorSpace_Indexed.cpp
  pdf/content/font/PdfFontMgr.cpp
  pdf/content/page/PdfPageExport.cpp
  pdf/devices/DTypeStroker.cpp
  pdf/devices/PdfDevice_ExtractTextClean.cpp
  pdf/devices/PdfDevice_for_DTypeImage.cpp
  pdf/devices/PdfDevice_for_DTypePaint.cpp
  pdf/devices/PdfDevice_for_DTypeRenderImage.cpp
  pdf/document/PdfArticleIndex.cpp
  pdf/document/PdfBead.cpp
  pdf/document/PdfDirectObjLexer.cpp
  pdf/document/PdfDocumentEdit.cpp
  pdf/document/PdfPageLabels.cpp
  platform/gdi/DeviceContextText.cpp
  tests/book/sections/BookSectionRecords_test.cpp
  tests/book/sections/KVFSection_test.cpp
  tests/book/sections/KvPage_test.cpp
  tests/book/sections/SectionPDFExportPdf_test.cpp
  tests/export/FlashEdition_test.cpp
  tests/export/HtmlEdition_test.cpp
  tests/export/ZoomSteps_test.cpp
  tests/indexes/IndexAdobeOutline_test.cpp
  tests/indexes/IndexKVFreeTextExport_test.cpp
  tests/indexes/IndexKVFreeTextKinds_test.cpp
  tests/indexes/IndexKVFreeTextReference_test.cpp
  tests/indexes/IndexKVFreeText_test.cpp
  tests/indexes/IndexKVMapFileSearch_test.cpp
  tests/indexes/SamplePowerSearch_test.cpp
  tests/indexes/SampleWhitePagesText_test.cpp
  tests/pdf/content/ImageCorpusSweep_test.cpp
  tests/pdf/content/PageExport_test.cpp
  tests/pdf/content/PageModelCorpusSweep_test.cpp
  tests/pdf/content/PageModelRoads_test.cpp
  tests/pdf/content/PdfColorSpace_test.cpp
  tests/pdf/devices/GlyphRendering_test.cpp
  tests/pdf/devices/PageImageExport_test.cpp
  tests/pdf/devices/PdfDevice_Interactive_test.cpp
  tests/pdf/devices/PdfDevice_for_DTypeRenderImage_test.cpp
  tests/pdf/devices/PdfDevice_for_DType_WinPrint_test.cpp
  tests/pdf/devices/Type3Rendering_test.cpp
  tests/support/streams/V5R_Filebuf_url_test.cpp
  tests/support/streams/V5R_Fstream_test.cpp
  tests/ui/page/PdfCtrlPrint_test.cpp
  tests/ui/pageturn/LaterPresses.cpp
  tests/ui/pageturn/PdfCtrlGiveWay_test.cpp
  tests/ui/pageturn/PdfCtrlMemory_test.cpp
  tests/ui/pageturn/PdfCtrlRenderAhead_test.cpp
  tests/ui/production/ProductionTools_test.cpp
  tests/ui/tearpages/PageExport_test.cpp
  tests/ui/testing/QueuedInput.cpp
  tests/ui/testing/ScreenPixels.cpp
  tests/ui/view/Presses_test.cpp
  tools/PictureFile.cpp
  ui/dialogs/CDlgPrintSetDlg.cpp
  ui/app/KvApp.cpp
  ui/app/KvAppUpgrade.cpp
  ui/dialogs/KvAskTellDlg.cpp
  ui/app/KvDoc.cpp
  ui/dialogs/KvUpgradeDlg.cpp
  ui/dialogs/KvWelcomeDlg.cpp
  ui/view/KvViewBanners.cpp
  ui/view/KvViewCommands.cpp
  ui/view/KvViewLinks.cpp
  ui/view/KvViewToolbar.cpp
  ui/view/ViewHighlighter.cpp
  ui/view/ViewNotes.cpp
  ui/view/ViewToolbar.cpp
  ui/controls/ScreenPicture.cpp
  ui/controls/skin/KvLabel.cpp
  ui/controls/page/PdfCtrlProductionTools.cpp
  ui/tabs/search/ShadeForKeywordSearch.cpp
  ui/tabs/search/ShadeForMultipleSearch.cpp
  ui/tabs/search/ShadeForNameSearch.cpp
  ui/tabs/directories/ShadeForTitleSearch.cpp
  ui/tabs/directories/TabPageForDirectories.cpp
  ui/tabs/search/ShadeForHeadingSearch.cpp
  ui/tabs/search/ShadeForPhoneNumberSearch.cpp
  ui/tabs/tearpages/TPTreeCtrl.cpp
  ui/tabs/tearpages/TearPageModel.cpp
  ui/tabs/view/ViewSectionFacts.cpp
)

# Appends to `out` the folder and every folder added below it.
function(varolis_build_folders folder out)
  set(found ${${out}} ${folder})
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    varolis_build_folders(${subfolder} found)
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Marks each file of VAROLIS_UNITY_ALONE in the folder whose CMakeLists.txt defines its target
# (the nearest folder above it that has one), if this build adds that folder.
function(varolis_apply_unity_alone)
  set(folders "")
  varolis_build_folders(${PROJECT_SOURCE_DIR} folders)
  foreach(file IN LISTS VAROLIS_UNITY_ALONE)
    set(path ${PROJECT_SOURCE_DIR}/${file})
    if(NOT EXISTS ${path})
      continue()
    endif()
    get_filename_component(dir ${path} DIRECTORY)
    while(NOT EXISTS ${dir}/CMakeLists.txt)
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    if(dir IN_LIST folders)
      set_source_files_properties(${path} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
