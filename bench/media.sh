#!/usr/bin/env bash
# Cleaning: 100 photos of 12 megapixels in one call against exiftool on the same folder; a folder of every
# kind the cleaner takes, in the proportions of a phone's camera roll, against exiftool likewise; and a
# 1 GiB movie against cp, with its peak anonymous memory. The cleaner syncs each copy it writes to the
# disk, so the photos' and the movie's yardsticks sync each of their outputs too, one by one, and the time
# before that sync is given beside them.
source "$(dirname "$0")/common.sh"
status=0

# synced MARK_FILE FILES_OR_FOLDER COMMAND...: runs the command, then syncs each file it wrote (every file
# under a folder), one at a time; prints the seconds of both together and writes the seconds of the
# command alone into MARK_FILE.
synced() {
    local mark=$1 outputs=$2 start middle end
    shift 2
    start=$(date +%s%N)
    "$@" >/dev/null
    middle=$(date +%s%N)
    find "$outputs" -type f -print0 | sort -z | xargs -0 sync --
    end=$(date +%s%N)
    echo "scale=3; ($middle - $start) / 1000000000" | bc >"$mark"
    echo "scale=3; ($end - $start) / 1000000000" | bc
}

mkdir -p "$scratch/out"
if wants media-jpegs; then
    mkdir -p "$scratch/photos" "$scratch/theirs"
    convert -size 4000x3000 plasma:fractal -quality 92 "$scratch/one.jpg"
    exiftool -q -overwrite_original -GPSLatitude=52.2 -GPSLongitude=21.0 -Make=Maker -Model=Phone \
        -SerialNumber=123 -Artist=Owner "$scratch/one.jpg"
    for i in $(seq -w 1 100); do cp "$scratch/one.jpg" "$scratch/photos/p$i.jpg"; done

    ours=() theirs=() unsynced=()
    for round in 1 2 3; do
        rm -rf "$scratch/out"/* "$scratch/theirs"
        cp -r "$scratch/photos" "$scratch/theirs"
        sync
        ours+=("$(seconds "$bin/plivok-media" clean "$scratch/out" "$scratch"/photos/*.jpg)")
        sync
        theirs+=("$(synced "$scratch/mark" "$scratch/theirs" exiftool -q -all= -overwrite_original "$scratch/theirs")")
        unsynced+=("$(cat "$scratch/mark")")
    done
    echo "media-jpegs seconds ${ours[*]}; exiftool synced ${theirs[*]}, unsynced ${unsynced[*]};" \
        "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
    figure media-jpegs "$(median "${ours[@]}")" "$(median "${theirs[@]}")" "$(median "${unsynced[@]}")" || status=1
    rm -rf "$scratch/photos" "$scratch/theirs" "$scratch/out"/*
fi

# A camera roll: mostly JPEG and HEIC photos of 12 megapixels, some screenshots in PNG and pictures in
# WebP, two movies of 200 MB and a few songs in MP3, FLAC and M4A, each carrying a position, a maker and
# a model or an owner as a phone's files do. A few different originals of each kind, copied.
if wants media-mix; then
    roll="$scratch/roll" made="$scratch/made"
    mkdir -p "$roll" "$made"
    convert -size 4032x3024 plasma:fractal "$made/base.ppm"
    for i in 1 2 3 4; do
        convert "$made/base.ppm" -modulate 100,$((60 + 20 * i)),$((40 * i)) -quality 90 "$made/p$i.jpg"
    done
    convert "$made/base.ppm" -quality 60 "$made/p.heic"
    convert "$made/base.ppm" -resize 1170x2532! "$made/s.png"
    convert "$made/base.ppm" -resize 1600x1200 -quality 85 "$made/w.webp"
    exiftool -q -overwrite_original -GPSLatitude=52.2 -GPSLatitudeRef=N -GPSLongitude=21.0 -GPSLongitudeRef=E \
        -Make=Maker -Model=Phone -Artist=Owner "$made"/*.jpg "$made"/*.heic "$made"/*.png "$made"/*.webp
    for kind in mov mp4; do
        ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 100 -c:v mpeg4 -b:v 24M \
            -fs 209715200 -metadata location="+52.2+021.0/" -metadata make=Maker -metadata model=Phone \
            "$roll/movie.$kind"
    done
    tags=(-metadata artist=Owner -metadata comment="Recorded at home" -metadata location="+52.2+021.0/")
    ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=200 -c:a libmp3lame -b:a 256k "${tags[@]}" \
        "$made/a.mp3"
    ffmpeg -loglevel error -f lavfi -i sine=frequency=330:duration=120 -c:a flac "${tags[@]}" "$made/a.flac"
    ffmpeg -loglevel error -f lavfi -i sine=frequency=550:duration=200 -c:a aac -b:a 256k "${tags[@]}" "$made/a.m4a"
    # copies KIND COUNT ORIGINAL…: COUNT files of that kind in the roll, taken from the originals in turn.
    copies() {
        local kind=$1 count=$2 i
        shift 2
        local originals=("$@")
        for i in $(seq -w 1 "$count"); do
            cp "${originals[$((10#$i % ${#originals[@]}))]}" "$roll/IMG_$kind$i.${originals[0]##*.}"
        done
    }
    copies jpg 150 "$made"/p*.jpg
    copies heic 60 "$made/p.heic"
    copies png 12 "$made/s.png"
    copies webp 8 "$made/w.webp"
    copies mp3 6 "$made/a.mp3"
    copies flac 3 "$made/a.flac"
    copies m4a 3 "$made/a.m4a"
    rm -rf "$made"

    ours=() theirs=()
    # Round 0 only warms the caches; it is not counted.
    for round in 0 1 2 3; do
        rm -rf "$scratch/out"/* "$scratch/theirs"
        cp -r "$roll" "$scratch/theirs"
        sync
        took=$(seconds "$bin/plivok-media" clean "$scratch/out" "$roll"/*)
        [ "$round" -gt 0 ] && ours+=("$took")
        [ "$(find "$scratch/out" -type f | wc -l)" -eq "$(find "$roll" -type f | wc -l)" ] ||
            { echo "not every file of the camera roll came out clean" >&2; status=1; }
        sync
        took=$(seconds exiftool -q -all= -overwrite_original "$scratch/theirs")
        [ "$round" -gt 0 ] && theirs+=("$took")
    done
    echo "camera roll of $(find "$roll" -type f | wc -l) files, seconds ${ours[*]}; exiftool ${theirs[*]}"
    figure media-mix "$(median "${ours[@]}")" "$(median "${theirs[@]}")" || status=1
    rm -rf "$roll" "$scratch/theirs" "$scratch/out"/*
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
    ours=() theirs=() unsynced=()
    for round in 1 2 3; do
        rm -rf "$scratch/out"/* "$scratch/copy.mov"
        sync
        ours+=("$(seconds "$bin/plivok-media" clean "$scratch/out" "$scratch/movie.mov")")
        sync
        theirs+=("$(synced "$scratch/mark" "$scratch/copy.mov" cp "$scratch/movie.mov" "$scratch/copy.mov")")
        unsynced+=("$(cat "$scratch/mark")")
    done
    echo "media-movie seconds ${ours[*]}; cp synced ${theirs[*]}, unsynced ${unsynced[*]};" \
        "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
    figure media-movie "$(median "${ours[@]}")" "$(median "${theirs[@]}")" "$(median "${unsynced[@]}")" || status=1
    rm -f "$scratch/copy.mov"
fi
if wants media-movie-memory; then
    rm -rf "$scratch/out"/*
    peak=$(anonymous "$bin/plivok-media" clean "$scratch/out" "$scratch/movie.mov")
    figure media-movie-memory "$peak" 64 || status=1
fi
# Files made to cost the square of their size, against a camera photo: ten copies of each cleaned in one
# call, so that the helper's start counts little, per megabyte cleaned. The worst of them is the figure.
if wants media-crafted; then
    crafted="$scratch/crafted"
    mkdir -p "$crafted/made"
    "$bin/plivok-bench-crafted" "$crafted/made"
    convert -size 4000x3000 plasma:fractal -quality 92 "$crafted/made/photo.jpg"
    exiftool -q -overwrite_original -GPSLatitude=52.2 -Make=Maker -Model=Phone -SerialNumber=123 \
        "$crafted/made/photo.jpg"
    # perMegabyte FILE: the median of three cleanings of ten copies of FILE, per MB cleaned.
    perMegabyte() {
        local runs=() round i copies=()
        rm -rf "$crafted/copies" && mkdir "$crafted/copies"
        for i in 0 1 2 3 4 5 6 7 8 9; do
            cp "$1" "$crafted/copies/$i-${1##*/}"
            copies+=("$crafted/copies/$i-${1##*/}")
        done
        for round in 1 2 3; do
            rm -rf "$scratch/out"/*
            sync
            runs+=("$(seconds "$bin/plivok-media" clean "$scratch/out" "${copies[@]}")")
        done
        echo "scale=4; $(median "${runs[@]}") * 1048576 / (10 * $(stat -c %s "$1"))" | bc
    }
    photo=$(perMegabyte "$crafted/made/photo.jpg")
    worst=0 line=""
    for file in index.jpg chain.tif segments.jpg tags.opus names.opus items.heic frame.gif; do
        each=$(perMegabyte "$crafted/made/$file")
        line+=" $file $(decimal "$each")"
        [ "$(echo "$each > $worst" | bc)" -eq 1 ] && worst=$each
    done
    echo "media-crafted seconds per MB:$line; photo $(decimal "$photo")"
    figure media-crafted "$worst" "$photo" || status=1
    rm -rf "$crafted" "$scratch/out"/*
fi
# An XMP packet as long as a PNG may carry one: a single iTXt chunk of 16 MB holding 400,000 properties that
# stay and one that goes, so that the packet is read, rebuilt and read again as it is checked. Against a
# tagged 12-megapixel photo, each in a call of its own, as seconds per megabyte of the file.
if wants media-xmp-packet; then
    convert -size 4000x3000 plasma:fractal -quality 92 "$scratch/photo.jpg"
    exiftool -q -overwrite_original -GPSLatitude=52.2 -GPSLongitude=21.0 -Make=Maker -Model=Phone \
        -SerialNumber=123 -Artist=Owner "$scratch/photo.jpg"
    convert -size 64x64 gradient:red-blue "$scratch/small.png"
    python3 - "$scratch/small.png" "$scratch/packet.png" <<'PACKET'
import struct, sys, zlib
png = open(sys.argv[1], 'rb').read()
head = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
        '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
        'xmlns:hdrgm="http://ns.adobe.com/hdr-gain-map/1.0/" xmlns:xmp="http://ns.adobe.com/xap/1.0/" '
        'xmp:CreatorTool="Phone">')
body = ''.join('<hdrgm:P%d>%d</hdrgm:P%d>' % (i, i, i) for i in range(400000))
tail = '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>'
data = b'XML:com.adobe.xmp\0\0\0\0\0' + (head + body + tail).encode()
chunk = struct.pack('>I', len(data)) + b'iTXt' + data + struct.pack('>I', zlib.crc32(b'iTXt' + data))
end = png.rindex(b'IEND') - 4
open(sys.argv[2], 'wb').write(png[:end] + chunk + png[end:])
PACKET
    # perMegabyte SECONDS FILE
    perMegabyte() { echo "scale=5; $1 * 1000000 / $(stat -c %s "$2")" | bc; }
    ours=() theirs=()
    # Round 0 only warms the caches; it is not counted.
    for round in 0 1 2 3; do
        rm -rf "$scratch/out"/*
        took=$(seconds "$bin/plivok-media" clean "$scratch/out" "$scratch/packet.png")
        [ "$round" -gt 0 ] && ours+=("$(perMegabyte "$took" "$scratch/packet.png")")
        rm -rf "$scratch/out"/*
        took=$(seconds "$bin/plivok-media" clean "$scratch/out" "$scratch/photo.jpg")
        [ "$round" -gt 0 ] && theirs+=("$(perMegabyte "$took" "$scratch/photo.jpg")")
    done
    [ "$(find "$scratch/out" -type f | wc -l)" -eq 1 ] || { echo "the photo did not come out clean" >&2; status=1; }
    echo "media-xmp-packet seconds per MB ${ours[*]}; the photo's ${theirs[*]}"
    figure media-xmp-packet "$(median "${ours[@]}")" "$(median "${theirs[@]}")" || status=1
    rm -rf "$scratch/out"/*
fi
# A sound whose header says it lasts half a second while its bytes play for hours at 100 samples a second,
# against a genuine audiobook of the same size at 6 kbit/s, each coded anew in a call of its own, as seconds
# per megabyte of the file. The first is refused once it has played longer than its bytes honestly hold.
if wants media-lying-sound; then
    ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 1400 -ac 1 -c:a libopus -b:a 6k \
        -metadata artist=Owner "$scratch/book.opus"
    python3 - "$scratch/lying.sph" <<'SPEECH'
import math, sys
samples = b''.join(int(3000 * math.sin(i / 5.0)).to_bytes(2, 'little', signed=True) for i in range(2 ** 19))
head = (b'NIST_1A\n   1024\nsample_count -i 50\nsample_rate -i 100\nchannel_count -i 1\nsample_n_bytes -i 2\n'
        b'sample_byte_format -s2 01\nsample_coding -s3 pcm\nspeaker_id -s5 Owner\nend_head\n')
open(sys.argv[1], 'wb').write(head.ljust(1024, b' ') + samples * 4)
SPEECH
    perMegabyte() { echo "scale=5; $1 * 1000000 / $(stat -c %s "$2")" | bc; }
    # The helper refuses it: its answer and exit code are kept to be looked at once the time is taken.
    refused() {
        local code=0
        "$bin/plivok-media" clean "$@" >"$scratch/answer" || code=$?
        echo "$code" >"$scratch/code"
    }
    ours=() theirs=()
    for round in 1 2 3; do
        rm -rf "$scratch/out"/*
        took=$(seconds refused "$scratch/out" "$scratch/lying.sph")
        ours+=("$(perMegabyte "$took" "$scratch/lying.sph")")
        [ -z "$(ls -A "$scratch/out")" ] || { echo "the lying sound came out" >&2; status=1; }
        if [ "$(cat "$scratch/code")" != 1 ] || ! grep -qx '{"error":"tooLarge"}' "$scratch/answer"; then
            echo "the lying sound was not refused as too large: $(cat "$scratch/answer")" >&2
            status=1
        fi
        took=$(seconds "$bin/plivok-media" clean "$scratch/out" "$scratch/book.opus")
        theirs+=("$(perMegabyte "$took" "$scratch/book.opus")")
    done
    [ "$(find "$scratch/out" -type f | wc -l)" -eq 1 ] || { echo "the audiobook did not come out" >&2; status=1; }
    echo "media-lying-sound seconds per MB ${ours[*]}; the audiobook's ${theirs[*]}"
    figure media-lying-sound "$(median "${ours[@]}")" "$(median "${theirs[@]}")" || status=1
    rm -rf "$scratch/out"/* "$scratch/lying.sph" "$scratch/book.opus" "$scratch/answer" "$scratch/code"
fi
exit $status
