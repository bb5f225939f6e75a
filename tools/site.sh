#!/usr/bin/env bash
# Serves the development web site with a private nginx on 127.0.0.1, in the foreground until it is
# stopped: the pages of dist/site and the update files the build published for the installed
# games and the lobby (build/site/Update). No system service is used: its configuration, logs and
# temporary files lie in a folder of its own.
#
#   tools/site.sh [port] [state folder] [published folder]
#
# port 17080 by default (the address dist/lobby/stringtable.dat names); state folder
# build/site/nginx; published folder build/site (the one holding Update/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-17080}
state=${2:-$top/build/site/nginx}
published=${3:-$top/build/site}
mkdir -p "$state"
state=$(cd "$state" && pwd)
# The public-address page answers with the caller's address in the form the lobby reads: GBK, a
# line holding "您的IP地址是" with the address in brackets, then 15 bytes of the page's own.
ip_line=$(printf '%s' '<p>您的IP地址是：[$remote_addr] 来自：本机</p>' | iconv -f UTF-8 -t GBK)

cat >"$state/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $state/nginx.pid;
error_log $state/error.log;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  types { text/plain ini check; }
  default_type application/octet-stream;
  charset utf-8;
  access_log $state/access.log;
  client_body_temp_path $state/tmp_body;
  proxy_temp_path $state/tmp_proxy;
  fastcgi_temp_path $state/tmp_fcgi;
  uwsgi_temp_path $state/tmp_uwsgi;
  scgi_temp_path $state/tmp_scgi;
  server {
    listen 127.0.0.1:$port;
    root $top/dist/site;
    index index.html;
    # Pages change while the site runs: no cached copies.
    add_header Cache-Control no-cache;
    location /Update/ { root $published; }
    location = /ip.html {
      default_type text/html;
      charset gbk;
      return 200 "<html><head><title>IP</title></head><body>\n$ip_line\n</body></html>\n";
    }
  }
}
CONF
exec /usr/sbin/nginx -p "$state/" -c "$state/nginx.conf" -e "$state/error.log"
