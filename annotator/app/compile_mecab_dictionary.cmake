# Compiles MeCab's Shift_JIS dictionary from the EUC-JP ipadic sources: run as
#   cmake -DINDEXER=... -DSOURCE=... -DOUTPUT=... -P compile_mecab_dictionary.cmake
# It builds into a scratch folder beside OUTPUT and renames it into place only when complete, so a
# failed run never leaves a half-built dictionary that MeCab would take for a good one.
set(scratch "${OUTPUT}.part")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
execute_process(
  COMMAND "${INDEXER}" -d "${SOURCE}" -o "${scratch}" -f euc-jp -t shift_jis
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS "${scratch}/sys.dic")
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "The MeCab dictionary could not be compiled (${status}): ${errors}")
endif()
# MeCab refuses a dictionary folder without its settings file.
file(COPY_FILE "${SOURCE}/dicrc" "${scratch}/dicrc")
file(REMOVE_RECURSE "${OUTPUT}")
file(RENAME "${scratch}" "${OUTPUT}")
