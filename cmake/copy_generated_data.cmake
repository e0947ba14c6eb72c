# Copies generated data from another build's PlugIn folder into this one's:
#   cmake -DFROM=dir -DTO=dir -DFILES=a|b/c|... -P copy_generated_data.cmake
# The files keep their times (a file whose time already matches is left alone): the saved image of
# the reading dictionaries holds the times of the texts it was built from.
string(REPLACE "|" ";" files "${FILES}")
foreach(file IN LISTS files)
  get_filename_component(dir "${TO}/${file}" DIRECTORY)
  file(COPY "${FROM}/${file}" DESTINATION "${dir}")
endforeach()
