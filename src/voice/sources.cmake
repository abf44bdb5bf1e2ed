# Voice control: the controller, its recogniser, microphone and permission
# interfaces, and the platform's back ends (one file per system).
set(VOICE_DIR ${CMAKE_SOURCE_DIR}/src/voice)
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
set(VOICE_PLATFORM_SOURCES ${VOICE_DIR}/VoicePlatform_linux.cpp)
add_library(sweep_voice STATIC
  ${VOICE_DIR}/VoiceCommand.h ${VOICE_DIR}/VoiceCommand.cpp
  ${VOICE_DIR}/VoiceStatus.h
  ${VOICE_DIR}/AudioInput.h ${VOICE_DIR}/AudioInput.cpp
  ${VOICE_DIR}/SpeechRecognizer.h
  ${VOICE_DIR}/PermissionSource.h
  ${VOICE_DIR}/AudioTapWriter.h ${VOICE_DIR}/AudioTapWriter.cpp
  ${VOICE_DIR}/QtAudioInput.h ${VOICE_DIR}/QtAudioInput.cpp
  ${VOICE_DIR}/VoicePlatform.h ${VOICE_DIR}/VoicePlatform.cpp
  ${VOICE_PLATFORM_SOURCES}
  ${VOICE_DIR}/VoiceController.h ${VOICE_DIR}/VoiceController.cpp
)
target_include_directories(sweep_voice PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sweep_voice PUBLIC sweep_base Qt6::Core Qt6::Multimedia sweep_warnings)
