# Writes the bytes of INPUT as a C array body ("0x01,0x02,...") to OUTPUT, for a test library
# that carries a resource image.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUTPUT} "${body}\n")
