#pragma once
// One PDF value: read from a file, nested inside another value, or built by the program.
//
// A value keeps the text it was read from and converts it to a number, boolean or byte
// string only on first use, caching the result, so large dictionaries and content streams
// are parsed once into text and converted only where they are read. Values own their
// elements, their entries and their stream data.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PdfXrefTable;
class PdfDocument;

class PdfDirectObj {
public:
    // Kind numbers are part of the interface (Assign takes them).
    enum Kind : std::int16_t {
        kNull = 1,
        kName = 2,
        kBoolean = 3,
        kInteger = 4,
        kReal = 5,
        kString = 6,
        kHexString = 7,
        kArray = 8,
        kDict = 9,
        kStream = 10,
        kRef = 11,
        kKeyword = 12,
    };

    using Elements = std::vector<std::unique_ptr<PdfDirectObj>>;
    using Entries = std::map<std::string, std::unique_ptr<PdfDirectObj>, std::less<>>;

    // Views: 0 is no view, kDocumentView keeps an object while the document is open.
    static constexpr std::int32_t kDocumentView = 2147483647;
    // Containers nested deeper than this are refused, so a hostile file cannot exhaust the stack.
    static constexpr int kMaxNesting = 256;
    // No decoder output grows beyond this many bytes.
    static constexpr std::size_t kMaxDecodedSize = 256u * 1024 * 1024;

    PdfDirectObj(PdfXrefTable* table, std::int32_t objectNumber, std::int32_t ownerNumber);
    explicit PdfDirectObj(std::string_view text);
    explicit PdfDirectObj(std::int32_t value);
    PdfDirectObj();
    PdfDirectObj(const PdfDirectObj& other);
    PdfDirectObj& operator=(const PdfDirectObj& other);
    ~PdfDirectObj();

    void CopyValue(const PdfDirectObj& other);
    void Clear();
    void SetInteger(std::int32_t value);
    void SetReal(double value);
    // Makes this value a literal string holding the bytes as they are (never read as syntax).
    void SetString(std::string_view bytes);

    // Reading from text.
    void Read(std::istream& in);
    void ReadDict(std::istream& in);
    void ReadArray(std::istream& in);
    void ReadRef(std::istream& in);
    // Makes this value the reference of the given text ("n g R").
    void MakeReference(std::string text);
    void Parse(std::string_view text);
    void Assign(int kind, std::string_view text);
    void AssignText(int kind, const char* text);
    // The number reader of the content interpreter's path operators: answers the token text.
    static std::string ReadNumberFast(std::istream& in);

    // Typed access.
    std::int16_t GetKind() const { return kind_; }
    std::int32_t GetInteger();
    double GetReal();
    std::int32_t GetBoolean();
    double GetPdfUnit();
    bool IsNumber() const { return kind_ == kInteger || kind_ == kReal; }
    const std::string& GetText() const { return text_; }
    // True for the keyword word (obj, endobj, trailer, ...).
    bool IsKeyword(std::string_view word) const { return kind_ == kKeyword && text_ == word; }
    void CopyText(std::string& out) const { out = text_; }
    std::int32_t GetRefNum();
    std::int32_t GetRefGen();
    std::string GetRefString() const;
    // The decoded bytes of a hex string; null for an empty one or another kind.
    const std::string* GetHexString();
    unsigned char GetHexChar(std::size_t index);
    std::uint32_t GetHexCode16(std::size_t index);
    std::size_t GetHexCode16Count();

    // Containers.
    PdfDirectObj& operator[](int index);
    const PdfDirectObj& operator[](int index) const;
    PdfDirectObj& operator[](std::string_view key);
    PdfDirectObj& operator[](const char* key) { return (*this)[std::string_view(key)]; }
    Entries::iterator Find(std::string_view key) { return entries_.find(key); }
    Entries::const_iterator Find(std::string_view key) const { return entries_.find(key); }
    Entries::iterator End() { return entries_.end(); }
    Entries::const_iterator End() const { return entries_.end(); }
    // The entry's value, or null when the key is absent or its value is missing.
    PdfDirectObj* Get(std::string_view key) const;
    PdfDirectObj& Append();
    // Array edits: a new null element before position at (at most the size), and removal.
    PdfDirectObj& InsertElement(std::size_t at);
    void EraseElement(std::size_t at);
    void UpdateDictKey(std::string_view key, const PdfDirectObj& value);
    void SetStreamData(const void* bytes, std::size_t length);
    std::size_t GetElementCount() const { return packed_ ? packed_->size() : elements_.size(); }
    // Every element made (see the packed references below).
    const Elements& GetElements() const;
    const Entries& GetEntries() const { return entries_; }

    // Streams: decodes once through /Filter and answers the decoded bytes ("/Length" of them).
    const std::string& GetStream();
    const std::string& GetStreamData() const { return data_; }
    bool IsConverted() const { return converted_ != 0; }
    void FlateDecode(int index);
    void Ascii85Decode(int index);
    void AsciiHexDecode(int index);
    void RunLengthDecode(int index);
    void LZWDecode(int index);
    void DCTDecode(int index);
    void CCITTFaxDecode(int index);
    // The data with the predictor of the parameters undone, or null when there is none.
    static std::unique_ptr<std::string> ApplyPredictor(const std::string& data,
                                                       PdfDirectObj* parms);
    void ReadImage(std::istream& in);
    static void ExpandAbbreviation(std::string& name);

    // Writing: the value as PDF text, appended to out. Decoded streams are encoded again
    // through their /Filter first; streams left as read are written byte for byte.
    void Write(std::ostream& out);
    // Writes a stream read by ReadImage back as an inline image: "BI", one entry a line, "ID ",
    // the data and "EI".
    void WriteInlineImage(std::ostream& out);
    // Re-encodes decoded stream data by /Filter and clears the decoded flag.
    void CompressStream();
    void FlateEncode();
    // Encodes 8-bit grey, RGB or CMYK samples as JPEG. The result is kept only when it is
    // smaller and the program's own decoder reads it back to the samples' size; otherwise the
    // samples are stored uncompressed. Other images throw "PdfDirectObj::DCTEncode()".
    void DCTEncode();
    // For "/MaximumCompression": encodes copies with DCTEncode and FlateEncode and keeps the
    // shorter (Flate on a tie); a failure of the JPEG attempt ends the compression.
    void EncodeSmallest();
    // True when the JPEG data decodes to expected bytes, or up to two fewer.
    static bool VerifyJpeg(const std::string& jpeg, std::size_t expected);
    // The text of a real: as many decimals as it needs (up to ten), locale-independent.
    static std::string FormatReal(double value);

    // Copying between documents. CopyFrom makes this value (of this table) a copy of a value of
    // another document's table, with clearMarks starting the source table's marks afresh.
    // Every object the source reaches by reference is copied once into a new object of this
    // table (the source marks record the numbers given), so a graph referenced twice is copied
    // once. /Parent and /Annots entries, and /B of a page, are left out so a page copy does not
    // pull in its old tree and annotations. Decoded streams stay decoded and are encoded
    // again when written.
    void CopyFrom(PdfDirectObj& source, bool clearMarks);
    void CopyRecursive(PdfDirectObj& source);

    // References, documents and views.
    PdfDirectObj* GetRefObject(std::int32_t viewId);
    bool IsRefObjectAvail();
    PdfDocument* GetDocument() const;
    PdfXrefTable* GetTable() const { return table_; }
    std::int32_t GetObjectNumber() const { return objectNumber_; }
    std::int32_t GetOwnerNumber() const { return ownerNumber_; }
    void MarkDirty();
    void MarkUsed(std::int32_t viewId);
    int RemoveViewRef(std::int32_t viewId);
    std::int32_t MarkRecursive(bool report);

private:
    void ReadValue(std::istream& in, int depth);
    void ReadDictAt(std::istream& in, int depth);
    void ReadArrayAt(std::istream& in, int depth);
    void ReadName(std::istream& in);
    void ReadNumber(std::istream& in);
    void ReadString(std::istream& in);
    void ReadHexString(std::istream& in);
    void ReadKeyword(std::istream& in);
    void ReadBoolean(std::istream& in);
    void ReadNull(std::istream& in);
    void ReadElements(std::istream& in, int depth, char closing, const char* eofText);
    // An array read from text keeps its references packed, 8 bytes each, once it has
    // kPackedFrom of them and nothing else: a page tree's /Kids holds one for every page.
    // While the array is read its element list holds the values after the packed ones; at
    // its end an array that turned out to hold other values too gets all its elements.
    void PackLastReference();
    void EndPacking();
    // The element at the index (which must be in range), made from its packed reference
    // on first use; null when it is missing. Elements are made under one process-wide lock,
    // since a published object is read by page-reader threads too.
    PdfDirectObj* ElementAt(std::size_t index) const;
    // Makes every element; DropPacking also forgets the packed references, before an edit.
    void UnpackAll() const;
    void DropPacking();
    void TakeDictPairs();
    void ReadStreamData(std::istream& in);
    void ReadStreamByLength(std::istream& in, std::int64_t length);
    void ReadStreamByScan(std::istream& in);
    std::int64_t ResolveStreamLength(std::istream& in);
    std::unique_ptr<PdfDirectObj> NewChild();

    void CopyFrom(const PdfDirectObj& other);
    using CopyQueue = std::vector<std::pair<PdfDirectObj*, PdfDirectObj*>>;
    // Copies the source's value into this one, renumbering references into this table; objects
    // met for the first time are queued as (new object, source object) pairs.
    void CopyRenumbered(const PdfDirectObj& source, CopyQueue& queue);
    // The text of the reference in this table that stands for the source's reference.
    std::string ReferenceCopy(const PdfDirectObj& source, CopyQueue& queue);
    void ApplyFilter(const std::string& name, int index);
    PdfDirectObj* DecodeParms(int index);
    void ReplaceData(std::string data);
    void MatchLengthToData();
    static std::int32_t ParmInteger(PdfDirectObj* parms, std::string_view key,
                                    std::int32_t fallback);
    static bool ParmBoolean(PdfDirectObj* parms, std::string_view key, bool fallback);

    struct PackedReference {
        std::int32_t number;
        std::int32_t generation;
    };
    static constexpr std::size_t kPackedFrom = 16;

    std::int16_t kind_ = kNull;
    std::string text_;
    // A packed array's elements are made from their references on first use: the list
    // reaches as far as the last element made, and holds null for those not made yet.
    mutable Elements elements_;
    std::unique_ptr<std::vector<PackedReference>> packed_;
    Entries entries_;
    std::int32_t converted_ = 0;
    std::int32_t integer_ = 0;
    double real_ = 0.0;
    std::int32_t refGen_ = 0;
    std::unique_ptr<std::string> hex_;
    std::string data_;
    // The bytes of an image stream as read, kept while its decoded data is unchanged so that
    // saving writes them back instead of encoding the image again (lossy for JPEG).
    std::unique_ptr<std::string> original_;
    PdfXrefTable* table_ = nullptr;
    std::int32_t objectNumber_ = 0;
    std::int32_t ownerNumber_ = 0;
};
