// Yomikit's application layer; its stages live in one source each beside this file.
namespace yomi {}
