#!/usr/bin/env bash
# Cleaning: 100 photos of 12 megapixels in one call against exiftool on the same folder, and a 1 GiB movie
# against cp, with its peak anonymous memory.
source "$(dirname "$0")/common.sh"
status=0

mkdir -p "$scratch/out"
if wants media-jpegs; then
    mkdir -p "$scratch/photos" "$scratch/theirs"
    convert -size 4000x3000 plasma:fractal -quality 92 "$scratch/one.jpg"
    exiftool -q -overwrite_original -GPSLatitude=52.2 -GPSLongitude=21.0 -Make=Maker -Model=Phone \
        -SerialNumber=123 -Artist=Owner "$scratch/one.jpg"
    for i in $(seq -w 1 100); do cp "$scratch/one.jpg" "$scratch/photos/p$i.jpg"; done

    ours=() theirs=()
    for round in 1 2 3; do
        rm -rf "$scratch/out"/* "$scratch/theirs"
        cp -r "$scratch/photos" "$scratch/theirs"
        ours+=("$(seconds "$bin/plivok-media" clean "$scratch/out" "$scratch"/photos/*.jpg)")
        theirs+=("$(seconds exiftool -q -all= -overwrite_original "$scratch/theirs")")
    done
    figure media-jpegs "$(median "${ours[@]}")" "$(median "${theirs[@]}")" || status=1
    rm -rf "$scratch/photos" "$scratch/theirs" "$scratch/out"/*
fi

if wants media-movie media-movie-memory; then
    ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 120 -c:v mpeg4 -q:v 2 \
        -metadata location="+52.2+021.0/" -metadata make=Maker "$scratch/movie.mov"
    size=$(stat -c %s "$scratch/movie.mov")
    while [ "$size" -lt 1073741824 ]; do # grow it to 1 GiB with more of the same
        ffmpeg -loglevel error -y -stream_loop 1 -i "$scratch/movie.mov" -c copy -metadata location="+52.2+021.0/" \
            "$scratch/longer.mov"
        mv "$scratch/longer.mov" "$scratch/movie.mov"
        size=$(stat -c %s "$scratch/movie.mov")
    done
fi
if wants media-movie; then
    ours=() theirs=()
    for round in 1 2 3; do
        rm -rf "$scratch/out"/* "$scratch/copy.mov"
        sync
        ours+=("$(seconds "$bin/plivok-media" clean "$scratch/out" "$scratch/movie.mov")")
        theirs+=("$(seconds cp "$scratch/movie.mov" "$scratch/copy.mov")")
    done
    figure media-movie "$(median "${ours[@]}")" "$(median "${theirs[@]}")" || status=1
    rm -f "$scratch/copy.mov"
fi
if wants media-movie-memory; then
    rm -rf "$scratch/out"/*
    peak=$(anonymous "$bin/plivok-media" clean "$scratch/out" "$scratch/movie.mov")
    figure media-movie-memory "$peak" 64 || status=1
fi
exit $status
