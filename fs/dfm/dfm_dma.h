// DMA fill of padding areas: the system DMA controller ("/dev/dma") writes a 0xFF pattern
// word into a target again and again while it steps through it, so the processor does not
// touch the pages. Used only by the file server's task, one fill at a time (no lock).
#pragma once

#include <cstdint>

// Physical areas, mapped once from "/dev/mem".
constexpr uint32_t DFM_DMA_WORK_PHYS = 0x12ac8000;  // returned as a ready 0xFF block
constexpr uint32_t DFM_DMA_WORK_SIZE = 0x8000;
constexpr uint32_t DFM_DMA_PATTERN_PHYS = 0x12ad0000;  // its first 4 bytes are the fill source
constexpr uint32_t DFM_DMA_PATTERN_SIZE = 0x1000;
constexpr uint32_t DFM_DMA_DESC_PHYS = 0x12ad1000;  // the descriptor chain, 256 of 16 bytes
constexpr uint32_t DFM_DMA_DESC_SIZE = 0x1000;

constexpr uint32_t DFM_DMA_CHUNK = 4080;  // bytes one descriptor fills at most

// Results.
constexpr uint32_t DFM_DMA_OK = 0;
constexpr uint32_t DFM_DMA_ERR_NO_RECORD = 1;  // nothing to run with (areas not mapped)
constexpr uint32_t DFM_DMA_ERR_REQUEST = 0xc8000001;
constexpr uint32_t DFM_DMA_ERR_TRANSFER = 0xc8000002;
constexpr uint32_t DFM_DMA_ERR_FREE = 0xc8000003;
constexpr uint32_t DFM_DMA_ERR_CHAIN_FULL = 0xc8001001;

// 0 makes every transfer a processor copy.
extern uint8_t dfm_dmaUseDevice;

// Maps the three areas (the file server's task, once at start); 0 or -1.
int32_t dfm_DmaMapAreas();
// Opens the device (counted per user), sets up the chain and the pattern.
uint32_t dfm_DmaFillInit();
// Appends descriptors that fill `length` bytes at physical `destination` with 0xFF.
uint32_t dfm_DmaFillAdd(uint32_t destination, uint32_t length);
uint32_t dfm_DmaFillWorkArea(uint32_t length);
// Runs the chain and empties it.
uint32_t dfm_DmaFillStart();
void dfm_DmaFillTerm();
uint8_t* dfm_DmaWorkArea();
