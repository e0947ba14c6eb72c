// The converter object: construction with its defaults, the option setters, the choice of the math
// notation, the run order and the reading of the input with the creation of the TVX document.
#include <utility>

#include "character_tables.h"
#include "engine_exceptions.h"
#include "mb_converter_for_hs.h"
#include "mb_converter_for_u.h"
#include "ndm_to_braille_converter.h"

SharedBrailleChar NDMtoBrailleConverter::HYPHEN;
SharedBrailleChar NDMtoBrailleConverter::APOSTROPHE;
SharedBrailleChar NDMtoBrailleConverter::APOSTROPHE2;

void NDMtoBrailleConverter::initClass() {
    // The tables load on first use and stay loaded; the three cells are looked up again on every
    // construction (three lookups) so that they always belong to the tables currently loaded.
    BrailleCharFactory::ensureLoaded();
    HYPHEN = BrailleCharFactory::getText("-");
    APOSTROPHE = BrailleCharFactory::getText("'");
    APOSTROPHE2 = BrailleCharFactory::getText("\u2019");
}

NDMtoBrailleConverter::NDMtoBrailleConverter(std::string inputFileName_, std::string outputFileName_)
    : inputFileName(std::move(inputFileName_)), outputFileName(std::move(outputFileName_)) {
    initClass();
    mbConverter = std::make_unique<MBConverterForU>();
}

NDMtoBrailleConverter::~NDMtoBrailleConverter() = default;

void NDMtoBrailleConverter::setMathConverterType(int type, bool useRyakujiInShisu_, bool useSagariNumber_) {
    mathConverterType = type;
    useRyakujiInShisu = useRyakujiInShisu_;
    useSagariNumber = useSagariNumber_;
    if (type == UNIVERCITY)
        mbConverter = std::make_unique<MBConverterForU>();
    else if (type == HIGH_SCHOOL)
        mbConverter = std::make_unique<MBConverterForHS>(useRyakujiInShisu, useSagariNumber);
}

const std::vector<MessageList>& NDMtoBrailleConverter::execute() {
    if (lineCharNum < MIN_LINE_CHAR_NUM || lineCharNum > MAX_LINE_CHAR_NUM)
        throw ApplicationException("1行のマス数は1から1000の間で指定してください。");
    initDoc();
    convert();
    output();
    return msgLists;
}

void NDMtoBrailleConverter::initDoc() {
    // The parser decodes the document as its declaration says; every Shift_JIS name reads as CP932.
    ndmDoc = platform::parseXmlFile(inputFileName);
    xmlNode* root = xmlDocGetRootElement(ndmDoc.get());
    ndmBody = root ? platform::firstDescendantByName(root, BODY) : nullptr;
    tvxBody.clear();
    tvxDocCreated = true;
}

void NDMtoBrailleConverter::addMessage(MessageList::MessageType type, Message message) {
    for (MessageList& list : msgLists) {
        if (list.getType() == type) {
            list.addMessage(std::move(message));
            return;
        }
    }
    msgLists.emplace_back(type);
    msgLists.back().addMessage(std::move(message));
}
