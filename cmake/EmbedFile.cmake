# Writes the bytes of INPUT as a C++ array named NAME into OUTPUT, with NAME_SIZE beside it, so
# that a library carries a data file inside itself; run with cmake -P at build time.
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE ${OUTPUT} "// Made from ${INPUT} at build time.\n"
  "extern const unsigned char ${NAME}[] = {${bytes}};\n"
  "extern const int ${NAME}_SIZE = ${size};\n")
