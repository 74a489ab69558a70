#!/usr/bin/env bash
# Adds real-sized files to the media fuzzers' seeds, beside the small ones write_media_seeds wrote: files
# made by the same tools the media tests make theirs with (ImageMagick, ffmpeg, exiftool), tagged as a
# camera or a phone would tag them, and the real sample files beside the checkout where they are.
#   made-seeds.sh SEEDS-FOLDER [SAMPLES-FOLDER]
# A tool that is missing, or fails on this machine, only leaves its files out.
set -uo pipefail
seeds=$1
samples=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$seeds"/{jpeg,png,png_reader,webp,gif,heif,movie,flac,mp3,exif,xmp,tiff,sound,copy_jpeg,copy_png,copy_webp,copy_gif,copy_heif,copy_tiff}

have() { command -v "$1" >/dev/null 2>&1; }
quiet() { "$@" >/dev/null 2>&1; }
# tag FILE: what a phone writes into a photo: maker, model, place, time and the owner's name.
tag() {
    have exiftool || return 0
    quiet exiftool -overwrite_original -Make=Aparat -Model="Model 7" -Software="Wersja 2.1" -Artist="Ala Kowalska" \
        -GPSLatitude=52.2297 -GPSLatitudeRef=N -GPSLongitude=21.0122 -GPSLongitudeRef=E \
        -DateTimeOriginal="2024:05:06 07:08:09" -Orientation#=6 -XMP-dc:Creator="Ala Kowalska" \
        -XMP-dc:Description="Opis zdjęcia" "$1"
}
put() { [ -s "$2" ] && cp "$2" "$seeds/$1/made-$(basename "$2")"; }

if have convert; then
    quiet convert -size 800x600 plasma:fractal -seed 3 -quality 92 "$work/plasma.jpg" && tag "$work/plasma.jpg"
    quiet convert -size 640x480 gradient:red-blue -interlace Plane -quality 85 "$work/progressive.jpg" &&
        tag "$work/progressive.jpg"
    quiet convert -size 160x120 xc:green "$work/thumb.jpg"
    quiet convert -size 1024x768 plasma: -seed 5 -sampling-factor 4:2:0 -define jpeg:restart-interval=4 \
        -quality 80 "$work/restart.jpg" && tag "$work/restart.jpg"
    have exiftool && [ -s "$work/thumb.jpg" ] && [ -s "$work/restart.jpg" ] &&
        quiet exiftool -overwrite_original "-ThumbnailImage<=$work/thumb.jpg" "$work/restart.jpg"
    for f in plasma progressive restart; do put jpeg "$work/$f.jpg"; done

    quiet convert -size 400x300 plasma: -seed 7 "$work/rgb.png" && tag "$work/rgb.png"
    quiet convert -size 300x200 gradient:red-blue -depth 16 -interlace PNG "$work/deep.png" && tag "$work/deep.png"
    quiet convert -size 256x256 plasma: -seed 9 -colors 64 "PNG8:$work/palette.png"
    quiet convert -size 300x300 radial-gradient:white-black -alpha on -channel A -evaluate set 50% \
        "$work/alpha.png"
    for f in rgb deep palette alpha; do put png "$work/$f.png" && put png_reader "$work/$f.png"; done

    quiet convert -size 640x480 plasma: -seed 11 -quality 80 "$work/lossy.webp" && tag "$work/lossy.webp"
    quiet convert -size 320x240 gradient:red-blue -define webp:lossless=true "$work/lossless.webp" &&
        tag "$work/lossless.webp"
    for f in lossy lossless; do put webp "$work/$f.webp"; done

    quiet convert -size 320x240 plasma: -seed 13 "$work/still.gif" &&
        { have exiftool && quiet exiftool -overwrite_original -Comment="Ala" -XMP-dc:Creator="Ala" "$work/still.gif"; }
    quiet convert -delay 10 -size 160x120 plasma: -seed 1 plasma: -seed 2 plasma: -seed 3 -loop 0 "$work/moving.gif"
    for f in still moving; do put gif "$work/$f.gif"; done

    quiet convert -size 640x480 plasma: -seed 17 "$work/photo.heic" && tag "$work/photo.heic"
    quiet convert -size 320x240 gradient:red-blue "$work/photo.avif"
    put heif "$work/photo.heic"
    put heif "$work/photo.avif"
fi

if have ffmpeg; then
    ff() { quiet ffmpeg -v error -y "$@"; }
    ff -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t 1 -c:v libx264 -c:a aac \
        -metadata title="Wakacje" -metadata location="+52.2297+021.0122/" -movflags +faststart "$work/clip.mp4"
    ff -f lavfi -i testsrc=size=320x240:rate=25 -t 1 -c:v mpeg4 -metadata artist="Ala" "$work/clip.mov"
    ff -f lavfi -i sine=frequency=660 -t 2 -c:a aac -metadata artist="Ala" -metadata album="Album" "$work/song.m4a"
    for f in clip.mp4 clip.mov song.m4a; do put movie "$work/$f"; done

    ff -f lavfi -i sine=frequency=440 -t 2 -metadata title="Piosenka" -metadata artist="Ala" "$work/song.flac"
    ff -f lavfi -i sine=frequency=440 -t 1 -compression_level 0 "$work/plain.flac"
    for f in song plain; do put flac "$work/$f.flac"; done

    ff -f lavfi -i sine=frequency=440 -t 2 -c:a libmp3lame -id3v2_version 3 -write_id3v1 1 -metadata title="Tytuł" \
        -metadata artist="Ala" "$work/song.mp3"
    ff -f lavfi -i sine=frequency=550 -t 2 -c:a libmp3lame -id3v2_version 4 -metadata comment="Nagrane w domu" \
        "$work/v4.mp3"
    for f in song v4; do put mp3 "$work/$f.mp3"; done
fi

# Small photos, well inside the fuzzers' 64 KiB, of the shapes the byte cleaners refuse and the lossless
# copies take: stray bytes between segments, no end marker, an Exif chunk that is no TIFF; and tagged
# HEIF and WebP photos, whose copies place and blank every metadata item.
# between FILE AT BYTES OUT: OUT is FILE with BYTES (a printf format) put in after byte AT.
between() { { head -c "$2" "$1" && printf "$3" && tail -c +"$(($2 + 1))" "$1"; } >"$4"; }
if have convert; then
    quiet convert -size 160x120 plasma: -seed 19 -quality 85 "$work/small.jpg" && tag "$work/small.jpg"
    if [ -s "$work/small.jpg" ]; then
        # The first segment after the start marker ends at 4 plus its length.
        first=$(od -An -tu1 -j4 -N2 "$work/small.jpg" | awk '{ print $1 * 256 + $2 + 4 }')
        between "$work/small.jpg" "$first" '\r\n' "$seeds/copy_jpeg/made-stray.jpg"
        head -c -2 "$work/small.jpg" >"$seeds/copy_jpeg/made-no-end.jpg"
        cp "$work/small.jpg" "$seeds/copy_jpeg/made-small.jpg"
    fi
    quiet convert -size 120x90 plasma: -seed 23 "$work/small.png" && tag "$work/small.png"
    # After the signature and the 25 bytes of the header chunk: an eXIf chunk of "not a TIFF".
    [ -s "$work/small.png" ] && between "$work/small.png" 33 \
        '\0\0\0\neXIfnot a TIFF\x34\x65\xa0\xa2' "$seeds/copy_png/made-bad-exif.png"
    quiet convert -size 120x90 plasma: -seed 29 -quality 70 "$work/small.webp" && tag "$work/small.webp" &&
        put copy_webp "$work/small.webp"
    for kind in heic avif; do
        quiet convert -size 96x64 plasma: -seed 31 "$work/small.$kind" && tag "$work/small.$kind" &&
            put copy_heif "$work/small.$kind"
    done
    # GIFs as the rewrite takes them: interlaced, with a transparent colour, a few frames of their own size.
    quiet convert -size 64x48 plasma: -seed 37 -interlace GIF "$work/interlaced.gif" && put copy_gif "$work/interlaced.gif"
    quiet convert -size 48x32 xc:none -fill red -draw "circle 24,16 24,4" "$work/clear.gif" && put copy_gif "$work/clear.gif"
    quiet convert -delay 20 -size 32x24 plasma: -seed 4 \( -size 16x12 plasma: -seed 5 -repage +8+6 \) -loop 3 \
        "$work/frames.gif" && put copy_gif "$work/frames.gif"
    # TIFFs as scanners and cameras write them: coded in every common way, tiled, of two pages, 16-bit, tagged.
    quiet convert -size 64x48 plasma: -seed 41 -compress LZW "$work/lzw.tif" && tag "$work/lzw.tif"
    quiet convert -size 64x48 gradient:red-blue -compress Zip -depth 16 "$work/deep.tif"
    quiet convert -size 64x64 plasma: -seed 43 -define tiff:tile-geometry=32x32 "$work/tiled.tif"
    quiet convert -size 64x48 plasma: -seed 47 -compress JPEG -quality 80 "$work/jpeg.tif" && tag "$work/jpeg.tif"
    quiet convert -size 32x24 xc:white -size 32x24 xc:black -compress Group4 -monochrome "$work/pages.tif"
    quiet convert -size 48x32 gradient:white-black -colorspace Gray -compress RLE "$work/grey.tif"
    for f in lzw deep tiled jpeg pages grey; do put copy_tiff "$work/$f.tif"; done
fi

# Short movies and sounds, well inside 64 KiB, as cameras, phones and recorders write them.
if have ffmpeg; then
    ff -f lavfi -i testsrc=size=64x48:rate=10 -t 0.5 -c:v libx264 -metadata location="+52.2297+021.0122/" \
        -movflags +faststart "$work/small.mp4" && put movie "$work/small.mp4"
    ff -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine -t 0.5 -c:v mpeg4 -c:a aac -metadata artist="Ala" \
        "$work/small.mov" && put movie "$work/small.mov"
    ff -f lavfi -i testsrc=size=64x48:rate=10 -t 0.5 -c:v libx264 -movflags frag_keyframe+empty_moov \
        "$work/fragments.mp4" && put movie "$work/fragments.mp4"
    ff -f lavfi -i sine -t 0.5 -metadata artist="Ala" -metadata comment="Nagrane w domu" "$work/tagged.wav" &&
        put sound "$work/tagged.wav"
    ff -f lavfi -i sine -t 0.5 -metadata artist="Ala" "$work/tagged.aiff" && put sound "$work/tagged.aiff"
    ff -f lavfi -i sine -t 0.5 -c:a pcm_s16be "$work/plain.caf" && put sound "$work/plain.caf"
    ff -f lavfi -i sine -t 0.5 -metadata artist="Ala" "$work/short.flac" && put sound "$work/short.flac"
    ff -f lavfi -i sine -t 0.5 -c:a libmp3lame -metadata artist="Ala" "$work/short.mp3" && put sound "$work/short.mp3"
fi

# Copies of the real samples, by what they are.
if [ -n "$samples" ] && [ -d "$samples" ]; then
    for file in "$samples"/*; do
        [ -f "$file" ] || continue
        case "${file,,}" in
        *.jpg | *.jpeg) cleaner=jpeg ;;
        *.png) cleaner=png ;;
        *.webp) cleaner=webp ;;
        *.gif) cleaner=gif ;;
        *.heic | *.heif | *.avif) cleaner=heif ;;
        *.mov | *.mp4 | *.m4a | *.m4b) cleaner=movie ;;
        *.flac) cleaner=flac ;;
        *.mp3) cleaner=mp3 ;;
        *.tif | *.tiff) cleaner=exif ;;
        *.wav | *.aif | *.aiff | *.caf) cleaner=sound ;;
        *) continue ;;
        esac
        cp "$file" "$seeds/$cleaner/sample-$(basename "$file")"
        [ "$cleaner" = png ] && cp "$file" "$seeds/png_reader/sample-$(basename "$file")"
        [ "$cleaner" = exif ] && cp "$file" "$seeds/tiff/sample-$(basename "$file")"
        { [ "$cleaner" = flac ] || [ "$cleaner" = mp3 ]; } && cp "$file" "$seeds/sound/sample-$(basename "$file")"
    done
fi

# The Exif and XMP blocks of everything above, as the readers are handed them.
if have exiftool; then
    for file in "$seeds"/{jpeg,png,webp,heif}/*; do
        [ -f "$file" ] || continue
        name=$(basename "$file")
        exiftool -b -EXIF "$file" >"$work/exif" 2>/dev/null && [ -s "$work/exif" ] &&
            cp "$work/exif" "$seeds/exif/from-$name"
        exiftool -b -XMP "$file" >"$work/xmp" 2>/dev/null && [ -s "$work/xmp" ] && cp "$work/xmp" "$seeds/xmp/from-$name"
    done
fi
# Packets of a megabyte and more, as PNG, WebP and HEIF can carry them: long properties kept and dropped,
# and a kept value padded far out, each read in well under the fuzzer's ten seconds. The XMP fuzzer alone
# takes inputs this long.
if have python3; then
    python3 - "$seeds/xmp" <<'PACKETS'
import sys
folder = sys.argv[1]
head = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
        '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
        'xmlns:hdrgm="http://ns.adobe.com/hdr-gain-map/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">')
tail = '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>'
many = ''.join('<hdrgm:P%d>%s</hdrgm:P%d><dc:title>Ala %d</dc:title>\n' % (i, '7' * 500, i, i) for i in range(2000))
padded = '<hdrgm:Version>1.0</hdrgm:Version><!-- Ala -->' + ' ' * 1200000
for name, body in (('made-many.xmp', many), ('made-padded.xmp', padded)):
    with open('%s/%s' % (folder, name), 'w', encoding='utf-8') as out:
        out.write(head + body + tail)
PACKETS
fi
exit 0
