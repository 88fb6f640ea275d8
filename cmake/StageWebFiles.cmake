# Copies what the page packs into STAGE: the assets without the promotion sources, the music
# encoded as OGG (when OGGENC is there) with the catalogue pointed at it, and the text faces.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/fonts)
file(COPY ${SOURCE_DIR}/assets DESTINATION ${STAGE} PATTERN src EXCLUDE PATTERN reclm EXCLUDE)
file(COPY ${FONT_DIR}/DejaVuSans.ttf ${FONT_DIR}/DejaVuSans-Bold.ttf DESTINATION ${STAGE}/fonts)
if(OGGENC)
  execute_process(COMMAND ${OGGENC} -Q -q 3 -o ${STAGE}/assets/sounds/music.ogg ${SOURCE_DIR}/assets/sounds/music.wav
                  RESULT_VARIABLE encoded)
  if(encoded EQUAL 0)
    file(REMOVE ${STAGE}/assets/sounds/music.wav)
    file(READ ${STAGE}/assets/catalog/sounds.xml catalog)
    string(REPLACE "sounds/music.wav" "sounds/music.ogg" catalog "${catalog}")
    file(WRITE ${STAGE}/assets/catalog/sounds.xml "${catalog}")
  endif()
endif()
file(TOUCH ${STAGE}/stamp)
