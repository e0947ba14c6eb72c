// Ruby removal (-deleteRuby): taking out the ruby elements that an earlier run added to a markup
// document; the document's own level-0 rubies stay.
#pragma once

#include <string>

#include <cstddef>

namespace yomi {

// The scan of one line (a line that holds "<layer" is left to the caller). False when a "<ruby" has
// no "</ruby>" after it; error_offset then gives the offset of that "<ruby" in line, which holds the
// line as far as it was changed.
bool delete_rubies_in_line(std::string& line, std::size_t& error_offset);

// -deleteRuby. False, after a message, when the input is missing, the output names the input, a ruby
// element does not close (the details go to "log.txt" in the input's folder) or the output cannot
// be written; the output is then left as it was.
bool delete_ruby_pass(const std::string& input_path, const std::string& output_path);

}  // namespace yomi
