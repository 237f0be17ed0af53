/*
 * Decides a link's fate from its action type first: address links are then judged by the text of
 * their address, go-to links by whether LinkTarget finds a page. Every refusal returns a default
 * value, whose kind is kNone.
 */
#include "export/ExportedLink.h"

#include "export/LinkTarget.h"
#include "export/WebText.h"
#include "pdf/content/engine/PdfDevice.h"
#include "pdf/document/PdfLink.h"

ExportedLink ExportedLink::Classify(PdfLink& link, PdfDocument& document, PdfDevice& log) {
    switch (link.GetActionType()) {
        case PdfLink::kURI:
            switch (webtext::ClassifyAddress(link.GetURI())) {
                case webtext::AddressKind::kOutside: return {Kind::kAddress};
                case webtext::AddressKind::kScriptOrFile:
                    log.LogMessage("Link to a script, data or file address left out");
                    return {};
                case webtext::AddressKind::kOther:
                    log.LogMessage(
                        "Link to an address other than http, https, mailto or tel left out");
                    return {};
            }
            // The cases above all return, so this catches only a value outside them and keeps
            // control from running into the go-to case.
            return {};
        case PdfLink::kGoTo: {
            std::int32_t target = 0;
            if (LinkTarget::PageIndex(link, document, target)) return {Kind::kPage, target};
            log.LogMessage("Link with no destination encountered");
            return {};
        }
        default:
            return {};
    }
}
